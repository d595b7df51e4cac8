#pragma once
// Runs an animator state machine on a scene object at the physics rate, and
// (when the current state has a transform clip) poses the object's local
// transform from it. Clip events reach `onEvent`.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"

namespace engine {

class AnimatorComponent : public Behaviour {
public:
    // Controller file below the asset folder ("anim/ai_air.json"); read at creation.
    std::string controller;
    bool applyClipPose = true;
    std::function<void(const AnimEvent&)> onEvent;

    AnimatorComponent() = default;
    AnimatorComponent(const AnimatorComponent& o)
        : Behaviour(o), controller(o.controller), applyClipPose(o.applyClipPose), onEvent(o.onEvent) {}

    void OnCreate() override;
    void FixedStep() override;

    Animator& Runtime() { return animator_; }
    void SetTrigger(std::string_view name) { animator_.SetTrigger(name); }
    void SetBool(std::string_view name, bool v) { animator_.SetBool(name, v); }
    void SetFloat(std::string_view name, float v) { animator_.SetFloat(name, v); }
    const std::string& CurrentStateTag() const { return animator_.CurrentStateTag(); }

    static void Register();

private:
    Animator animator_;
};

}  // namespace engine
