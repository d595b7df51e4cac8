/*
 * Poses the pilot from one looping phase, once the trigger has been set.
 */
#include "aircraft/HangarPilot.h"

#include <cmath>

#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

void HangarPilot::SetTrigger(const std::string& name) {
    if (name == "Start") Started = true;
}

void HangarPilot::Animate(float dt) {
    // A loop length of zero or less would break the fmod and the division below.
    if (!Started || Loop <= 0) return;
    Phase = std::fmod(Phase + dt, Loop);
    const float u = Phase / Loop;  // 0..1 over the loop
    const float sway = std::sin(u * 6.2831853f * 2.f);
    // The second half of the loop: turn towards the aircraft and wave.
    const float wave = u > 0.5f ? std::sin((u - 0.5f) * 2.f * 3.1415927f) : 0.f;
    // With a 6 second loop, phase 4.5 gives u 0.75 and wave 1: the body is turned the full 40
    // degrees and its sway is 0.
    if (Body) Body->SetLocalRotation(engine::QuatUtil::Euler(0.f, 40.f * wave, 2.5f * sway));
    if (ArmR)
        ArmR->SetLocalRotation(engine::QuatUtil::Euler(0.f, 0.f, 150.f * wave + 20.f * wave * std::sin(Phase * 9.f)));
}

void HangarPilot::Update() { Animate(engine::Time::Delta()); }
