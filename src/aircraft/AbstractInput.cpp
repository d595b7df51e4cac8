/*
 * Conditions a two-axis control reading. A derived input writes RawAxis, calls DoClampAndDeadZone
 * to bound it in place, and then DoSmoothing, which carries the result over into Axis; the reverse
 * order would smooth toward an unbounded reading.
 */
#include "aircraft/AbstractInput.h"

#include <cmath>

#include "engine/app/Services.h"
#include "engine/platform/Window.h"
#include "engine/scene/MathUtil.h"

using engine::Mathf;

void AbstractInput::Apply(const InputData& data) {
    DeadZone = data.DeadZone;
    Sensitivity = data.Sensitivity;
    Smoothing = data.Smoothing;
    Gravity = data.Gravity;
    FastRoll = data.FastRoll;
}

void AbstractInput::DoClampAndDeadZone() {
    RawAxis.x = Mathf::Clamp(RawAxis.x, -1.f, 1.f);
    RawAxis.y = Mathf::Clamp(RawAxis.y, -1.f, 1.f);
    // A reading past the threshold keeps its value and is not rescaled: with DeadZone 0.1, 0.09
    // becomes 0 while 0.12 stays 0.12.
    if (std::fabs(RawAxis.x) < DeadZone) RawAxis.x = 0;
    if (std::fabs(RawAxis.y) < DeadZone) RawAxis.y = 0;
}

namespace {
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace

void AbstractInput::DoSmoothing(float delTime) {
    if (Smoothing <= 0) {
        Axis.x = RawAxis.x;
        Axis.y = RawAxis.y;
        return;
    }
    // Smoothing is the seconds a change of 1 takes: at 0.5, a frame of 0.02 s allows a step of
    // 0.04.
    const float step = delTime / Smoothing;
    Axis.x = MoveTowards(Axis.x, RawAxis.x, step);
    Axis.y = MoveTowards(Axis.y, RawAxis.y, step);
}

void AbstractInput::DecayAxis(float dt) {
    // The clamp keeps a long frame from carrying Axis past zero.
    const float k = Mathf::Clamp01(Gravity * dt);
    Axis = Axis + (engine::Vec3(0.f) - Axis) * k;
}

void AbstractInput::ZeroAxes() {
    Axis = engine::Vec3(0.f);
    RawAxis = engine::Vec3(0.f);
}

float AbstractInput::ScreenWidth() {
    const engine::IWindow* w = engine::Kernel().window;
    return w && w->Width() > 0 ? static_cast<float>(w->Width()) : 1280.f;
}

float AbstractInput::ScreenHeight() {
    const engine::IWindow* w = engine::Kernel().window;
    return w && w->Height() > 0 ? static_cast<float>(w->Height()) : 720.f;
}
