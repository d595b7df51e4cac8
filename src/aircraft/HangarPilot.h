#pragma once
// A pilot figure standing by the fighter. Its animation waits for the trigger
// "Start", then loops: the figure shifts its weight and now and then turns to
// look at the aircraft and raises an arm.
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Transform;
}

class HangarPilot : public engine::Behaviour {
public:
    engine::Transform* Body = nullptr;
    engine::Transform* ArmR = nullptr;
    float Phase = 0.f;  // seconds into the loop
    float Loop = 6.f;   // loop length
    bool Started = false;

    void SetTrigger(const std::string& name);
    // Advances the loop by dt and poses the figure.
    void Animate(float dt);
    void Update() override;
};
