#pragma once
// The full-screen ad: while the ad services wait for a network it shows
// "Looking for an ad..."; while an ad plays, the simulated advertisement with
// its countdown, a Skip button (no reward) and, once the countdown has run
// out, a Close button that completes it. Both panels take every tap, so the
// game below gets no input.
#include "engine/scene/Component.h"

class WidgetADOverlay : public engine::Behaviour {
public:
    void OnCreate() override;
    void Update() override;

private:
    int shownTicket_ = -1;
    int shownSecond_ = -1;
};
