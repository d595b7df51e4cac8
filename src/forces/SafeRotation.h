#pragma once
// Look rotations that never produce NaN: a direction shorter than 1e-5 keeps
// the rotation the object already has.
#include <cmath>

#include "engine/base/MathTypes.h"
#include "engine/scene/MathUtil.h"

namespace safe_rotation {

constexpr float MinLookLength = 1e-5f;

inline bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const engine::Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

inline engine::Quat Look(const engine::Quat& current, const engine::Vec3& dir,
                         const engine::Vec3& up = engine::VecUtil::Up) {
    if (!Finite(dir) || engine::VecUtil::SqrMagnitude(dir) < MinLookLength * MinLookLength) return current;
    const engine::Quat q = engine::QuatUtil::LookRotation(dir, up);
    return Finite(q) ? q : current;
}

}  // namespace safe_rotation
