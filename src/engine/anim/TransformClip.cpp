/*
 * Turns a state's running time into clip time and samples the curves there into a pose, leaving
 * out groups without curves.
 */
#include "engine/anim/TransformClip.h"

#include <cmath>

namespace engine {

// With length 2, a state time of 5 gives 1 when looping and 2 when not. The modulo runs in double
// to keep precision after long play.
float TransformClip::ClipTime(double stateTime) const {
    if (length <= 0.f || stateTime <= 0.0) return 0.f;
    if (!loop) return stateTime < length ? static_cast<float>(stateTime) : length;
    return static_cast<float>(std::fmod(stateTime, double(length)));
}

namespace {
template <std::size_t N>
bool Any(const std::optional<Curve> (&curves)[N]) {
    for (const auto& c : curves)
        if (c) return true;
    return false;
}

template <std::size_t N>
float At(const std::optional<Curve> (&curves)[N], std::size_t i, float t, float fallback) {
    return curves[i] ? curves[i]->Evaluate(t) : fallback;
}
}  // namespace

ClipPose TransformClip::Sample(float t) const {
    ClipPose pose;
    if (Any(position)) pose.position = Vec3(At(position, 0, t, 0), At(position, 1, t, 0), At(position, 2, t, 0));
    if (Any(euler)) pose.eulerDegrees = Vec3(At(euler, 0, t, 0), At(euler, 1, t, 0), At(euler, 2, t, 0));
    if (Any(rotation)) {
        // Quat takes w first, but the curves store it last, at index 3. Its fallback of 1 matches
        // the identity rotation.
        Quat q(At(rotation, 3, t, 1), At(rotation, 0, t, 0), At(rotation, 1, t, 0), At(rotation, 2, t, 0));
        float len = glm::length(q);
        // A near-zero quaternion cannot be normalised, so identity replaces it.
        pose.rotation = len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
    }
    return pose;
}

}  // namespace engine
