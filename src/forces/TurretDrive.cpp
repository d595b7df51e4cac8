/*
 * Turret aiming arithmetic on yaw and pitch in degrees, with no state kept between calls. AimAlong
 * turns a hull-frame direction into an aim, Turn clamps both the current and wanted aims before
 * stepping each axis, and LocalRotation makes the result a rotation. The caller must store what
 * Turn returns and pass it back as the next current aim.
 */
#include "forces/TurretDrive.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/MathUtil.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::Vec3;

namespace turret {
namespace {
constexpr float kRad = 57.29578f;

bool AllRound(const TurretLimits& l) { return l.YawArc >= 180; }

float WrapYaw(float yaw) {
    // Maps into [-180, 180): 190 becomes -170, and 180 itself becomes -180.
    const float y = Mathf::Repeat(yaw + 180.f, 360.f) - 180.f;
    return y;
}

float Toward(float current, float wanted, float maxStep) {
    const float d = wanted - current;
    return std::fabs(d) <= maxStep ? wanted : current + std::copysign(maxStep, d);
}

Vec3 Direction(const TurretAim& a) {
    const float y = a.Yaw / kRad, p = a.Pitch / kRad;
    return {std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)};
}
}  // namespace

TurretAim AimAlong(const Vec3& d) {
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // The negated comparisons also catch NaN components.
    if (!(flat > 1e-6f) && !(std::fabs(d.y) > 1e-6f)) return {};
    return {flat > 1e-6f ? std::atan2(d.x, d.z) * kRad : 0.f, std::atan2(d.y, flat) * kRad};
}

bool Reaches(const TurretLimits& l, const TurretAim& a) {
    if (!std::isfinite(a.Yaw) || !std::isfinite(a.Pitch)) return false;
    const bool yaw = AllRound(l) || std::fabs(WrapYaw(a.Yaw)) <= l.YawArc;
    return yaw && a.Pitch >= l.MinPitch && a.Pitch <= l.MaxPitch;
}

TurretAim Clamp(const TurretLimits& l, const TurretAim& a) {
    TurretAim out{std::isfinite(a.Yaw) ? WrapYaw(a.Yaw) : 0.f, std::isfinite(a.Pitch) ? a.Pitch : 0.f};
    // std::clamp needs its low bound no higher than its high one, so a negative arc counts as 0;
    // the pitch line guards against swapped limits likewise.
    if (!AllRound(l)) out.Yaw = std::clamp(out.Yaw, -std::max(0.f, l.YawArc), std::max(0.f, l.YawArc));
    out.Pitch = std::clamp(out.Pitch, l.MinPitch, std::max(l.MinPitch, l.MaxPitch));
    return out;
}

TurretAim Turn(const TurretLimits& l, const TurretAim& current, const TurretAim& wanted, float dt) {
    const TurretAim from = Clamp(l, current), to = Clamp(l, wanted);
    const float step = std::max(0.f, dt);
    TurretAim out;
    if (AllRound(l)) {
        // The shorter way round; the result is wrapped back to ±180.
        const float d = Mathf::DeltaAngle(from.Yaw, to.Yaw);
        // From 170 to -170 the difference is 20; at 90 degrees per second and dt 0.1 the step is
        // 9, giving 179, and the next step's 188 wraps to -172.
        out.Yaw = WrapYaw(from.Yaw + Toward(0.f, d, std::max(0.f, l.YawRate) * step));
    } else {
        // Within a narrower arc the straight difference never crosses the back.
        out.Yaw = Toward(from.Yaw, to.Yaw, std::max(0.f, l.YawRate) * step);
    }
    out.Pitch = Toward(from.Pitch, to.Pitch, std::max(0.f, l.PitchRate) * step);
    return out;
}

float Error(const TurretAim& a, const TurretAim& b) { return engine::VecUtil::Angle(Direction(a), Direction(b)); }

engine::Quat LocalRotation(const TurretAim& a) { return QuatUtil::Euler(-a.Pitch, a.Yaw, 0.f); }

Vec3 LeadPoint(const Vec3& from, const Vec3& target, const Vec3& velocity, float roundSpeed) {
    // |target + v t - from| = s t: the smaller positive root.
    const Vec3 r = target - from;
    // Squaring both sides gives a t² + b t + c = 0. A target 100 ahead receding at 10, with rounds
    // at 60, gives a = -3500, b = 2000, c = 10000 and roots 2 and about -1.43, so the aim point
    // lies 120 ahead.
    const float a = glm::dot(velocity, velocity) - roundSpeed * roundSpeed;
    const float b = 2 * glm::dot(r, velocity), c = glm::dot(r, r);
    float t = -1;
    // At equal speeds the squared term vanishes, and dividing by 2a would blow up, so the linear
    // equation is solved instead.
    if (std::fabs(a) < 1e-6f) {
        if (std::fabs(b) > 1e-6f) t = -c / b;
    } else {
        const float disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const float q = std::sqrt(disc);
            const float t1 = (-b - q) / (2 * a), t2 = (-b + q) / (2 * a);
            // A negative a swaps the order of t1 and t2, hence min and max.
            t = std::min(t1, t2) > 0 ? std::min(t1, t2) : std::max(t1, t2);
        }
    }
    // Catches the initial -1, hits in the past and NaN.
    if (!(t > 0) || !std::isfinite(t)) return target;
    const Vec3 p = target + velocity * t;
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) ? p : target;
}
}  // namespace turret
