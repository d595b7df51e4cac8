#pragma once
// The no-connection indicator: shown when an online request fails, it hides
// itself after MaxEnabledTime seconds; its antenna bars (children "Bar0",
// "Bar1", ...) light up one after another every Interval seconds.
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

class GUINoConnection : public engine::Behaviour {
public:
    float MaxEnabledTime = 5;
    float Interval = 1;
    float Timer = 0;

    void Show();
    void Hide();
    void Update() override;
    // How many bars are lit at time t (seconds) with n bars.
    static int LitBars(double t, float interval, int bars);

private:
    double time_ = 0;
    // The bars, looked up once: the layout is complete when the indicator runs.
    std::vector<engine::GameObject*> bars_;
    bool barsFound_ = false;
};
