/*
 * Connects an Animator to a scene object: creation loads the controller and hooks up events, and
 * each fixed step advances the animator, then copies its pose to the transform.
 */
#include "engine/components/AnimatorComponent.h"

#include "engine/anim/AnimatorController.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

void AnimatorComponent::OnCreate() {
    if (!controller.empty()) animator_.SetController(AnimatorController::Load(controller));
    animator_.userData = this;
    // onEvent is looked up when an event fires, so it may be set or replaced after creation.
    animator_.SetEventHandler([this](const AnimEvent& e) {
        if (onEvent) onEvent(e);
    });
}

void AnimatorComponent::FixedStep() {
    animator_.Step(Time::Delta());
    if (!applyClipPose) return;
    if (auto pose = animator_.CurrentPose()) {
        Transform* t = transform();
        // Parts the pose lacks keep their current value; a quaternion wins over Euler angles.
        if (pose->position) t->SetLocalPosition(*pose->position);
        if (pose->rotation) t->SetLocalRotation(*pose->rotation);
        else if (pose->eulerDegrees) t->SetLocalEulerAngles(*pose->eulerDegrees);
    }
}

void AnimatorComponent::Register() {
    ComponentRegistry::Register<AnimatorComponent>("Animator")
        .Field("controller", &AnimatorComponent::controller)
        .Field("applyClipPose", &AnimatorComponent::applyClipPose);
}

}  // namespace engine
