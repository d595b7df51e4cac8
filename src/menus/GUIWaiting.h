#pragma once
// The spinner: while active and Rotating, it turns by RotAmount degrees every
// IntervalTime seconds of real time.
#include "engine/scene/Component.h"

class GUIWaiting : public engine::Behaviour {
public:
    float IntervalTime = 0.5f;
    float RotAmount = 45;
    bool Rotating = true;
    void Update() override;

private:
    double timer_ = 0;
};
