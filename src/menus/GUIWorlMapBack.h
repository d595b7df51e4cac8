#pragma once
// A world map drifting slowly behind a dialog: its picture's horizontal offset
// starts at 0 each time it is shown and falls by Speed per second; the picture
// wraps, so the map runs on without end.
#include "engine/scene/Component.h"

class GUIWorlMapBack : public engine::Behaviour {
public:
    float Speed = 0.004f;
    void OnEnable() override;
    void Update() override;
    float Offset() const { return offset_; }

private:
    void Apply();
    float offset_ = 0.f;
};
