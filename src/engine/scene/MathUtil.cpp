/*
 * Scalar, vector, quaternion and matrix helpers built on glm, for a space where +Z is forward, +Y
 * up and +X right. Angles come in and go out in degrees and turn into radians only around the
 * trigonometric and glm calls. The functions keep no state, and several clamped forms just limit t
 * and pass on to an unclamped partner. Vectors without a usable direction get a fallback such as
 * zero, identity or the unchanged input, which avoids dividing by zero.
 */
#include "engine/scene/MathUtil.h"

#include <algorithm>
#include <cmath>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

namespace {
float WrapDegrees360(float a) {
    float r = std::fmod(a, 360.f);
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f;  // fmod of a tiny negative can land on 360 after the add
    // Snap float noise just under a whole turn back to zero.
    if (r > 360.f - 1e-4f) r = 0.f;
    return r;
}
}  // namespace

// ---- Mathf ----

float Mathf::InverseLerp(float a, float b, float v) {
    if (a == b) return 0.f;
    return Clamp01((v - a) / (b - a));
}

float Mathf::Repeat(float v, float length) {
    if (length <= 0.f) return 0.f;
    // Rounding down, unlike fmod, brings negative values into range: -1 with length 3 gives -1 + 3
    // = 2. The clamp catches rounding error, so the result can equal length.
    float r = v - std::floor(v / length) * length;
    return Clamp(r, 0.f, length);
}

// The result lies above -180 and up to 180. From 350 to 10 the difference -340 repeats to 20; from
// 10 to 350 it is 340 and becomes -20.
float Mathf::DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

double Mathf::RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double diff = v - f;
    if (diff > 0.5) return f + 1.0;
    if (diff < 0.5) return f;
    // Only exact halves get here: 2.5 goes to 2, 3.5 to 4 and -2.5 to -2.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

int Mathf::FloorToInt(double v) { return static_cast<int>(std::floor(v)); }
int Mathf::CeilToInt(double v) { return static_cast<int>(std::ceil(v)); }

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 1 at a million; the Epsilon term takes over
    // near zero, where a relative tolerance would vanish.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}

Color Mathf::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Color Mathf::LerpUnclamped(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// ---- VecUtil ----

float VecUtil::Magnitude(const Vec3& v) { return std::sqrt(SqrMagnitude(v)); }

Vec3 VecUtil::Normalize(const Vec3& v) {
    float m = Magnitude(v);
    // AngleAxis, LookRotation and FromToRotation compare the result with exactly zero, so short
    // vectors must return that and not some tiny vector.
    return m > 1e-5f ? v / m : Vec3(0.f);
}

float VecUtil::Angle(const Vec3& a, const Vec3& b) {
    double denom = std::sqrt(double(SqrMagnitude(a)) * double(SqrMagnitude(b)));
    if (denom < 1e-15) return 0.f;
    double d = double(glm::dot(a, b)) / denom;
    d = std::clamp(d, -1.0, 1.0);
    return static_cast<float>(std::acos(d) * (180.0 / 3.14159265358979323846));
}

// The side of axis on which the turn runs gives the sign: around +Y, from +Z to +X is 90 and the
// way back -90.
float VecUtil::SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float angle = Angle(a, b);
    float s = glm::dot(axis, glm::cross(a, b));
    return s < 0.f ? -angle : angle;
}

Vec3 VecUtil::Slerp(const Vec3& a, const Vec3& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vec3 VecUtil::SlerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    float la = Magnitude(a), lb = Magnitude(b);
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = std::clamp(glm::dot(na, nb), -1.f, 1.f);
    float theta = std::acos(d);
    Vec3 axis = glm::cross(na, nb);
    float axisLen = Magnitude(axis);
    if (axisLen < 1e-6f) {
        if (d > 0.f) return LerpUnclamped(a, b, t);  // same direction: only the length changes
        // Opposite directions: any perpendicular axis is as good as another.
        axis = glm::cross(na, std::fabs(na.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
        axisLen = Magnitude(axis);
    }
    Quat turn = glm::angleAxis(theta * t, axis / axisLen);
    // Direction and length are interpolated apart: halfway from (2, 0, 0) to (0, 4, 0) is a vector
    // at 45 degrees with length 3.
    return (turn * na) * (la + (lb - la) * t);
}

Vec3 VecUtil::ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    float sq = SqrMagnitude(normal);
    if (sq < 1e-15f) return v;
    return v - normal * (glm::dot(v, normal) / sq);
}

Vec3 VecUtil::ClampMagnitude(const Vec3& v, float maxLength) {
    float sq = SqrMagnitude(v);
    if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
    return v;
}

// ---- QuatUtil ----

Quat QuatUtil::Euler(float x, float y, float z) {
    Quat qx = glm::angleAxis(x * Mathf::Deg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(y * Mathf::Deg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(z * Mathf::Deg2Rad, Vec3(0, 0, 1));
    // The rightmost factor acts first: the turn about Z, then X, then Y. ToEuler takes the matrix
    // apart by this order, so both must change together.
    return qy * qx * qz;
}

Vec3 QuatUtil::ToEuler(const Quat& qIn) {
    glm::mat3 m = glm::mat3_cast(Normalize(qIn));
    // m[col][row]; R = Ry * Rx * Rz gives R12 = -sin(x).
    auto R = [&](int r, int c) { return m[c][r]; };
    float sx = std::clamp(-R(1, 2), -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {  // looking straight up or down: fold the roll into the yaw
        // Near 90 degrees of pitch, yaw and roll turn about the same axis, so only their
        // combination can be read: Euler(90, 30, 10) comes back as about (90, 20, 0).
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0.f;
    }
    return Vec3(WrapDegrees360(x * Mathf::Rad2Deg), WrapDegrees360(y * Mathf::Rad2Deg),
                WrapDegrees360(z * Mathf::Rad2Deg));
}

Quat QuatUtil::AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = VecUtil::Normalize(axis);
    if (n == Vec3(0.f)) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

float QuatUtil::Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The dot product gives the cosine
    // of half the angle, so the cut-off below makes angles under about 0.16 degrees read as 0.
    float d = std::fabs(Dot(a, b));
    if (d > 1.f - 1e-6f) return 0.f;
    return std::acos(std::min(d, 1.f)) * 2.f * Mathf::Rad2Deg;
}

Quat QuatUtil::Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat QuatUtil::SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat qa = Normalize(a), qb = Normalize(b);
    float d = Dot(qa, qb);
    if (d < 0.f) {  // take the short way
        qb = -qb;
        d = -d;
    }
    if (d > 1.f - 1e-6f) return Normalize(Quat(qa.w + (qb.w - qa.w) * t, qa.x + (qb.x - qa.x) * t,
                                               qa.y + (qb.y - qa.y) * t, qa.z + (qb.z - qa.z) * t));
    float theta = std::acos(std::min(d, 1.f));
    float s = std::sin(theta);
    float wa = std::sin((1.f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Normalize(Quat(qa.w * wa + qb.w * wb, qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb));
}

Quat QuatUtil::Lerp(const Quat& a, const Quat& b, float t) {
    t = Mathf::Clamp01(t);
    Quat qb = Dot(a, b) < 0.f ? -b : b;
    return Normalize(Quat(a.w + (qb.w - a.w) * t, a.x + (qb.x - a.x) * t, a.y + (qb.y - a.y) * t, a.z + (qb.z - a.z) * t));
}

Quat QuatUtil::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle returns exactly 0 for nearly equal rotations, so this snaps to the target and guards
    // the division. With 90 degrees left and a limit of 30, t is 1/3.
    if (angle == 0.f) return to;
    return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

Quat QuatUtil::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = VecUtil::Normalize(forward);
    if (f == Vec3(0.f)) return Identity();
    Vec3 r = glm::cross(up, f);
    // When up is zero or parallel to forward there is no right vector to build, so the shortest
    // turn from +Z is used.
    if (VecUtil::SqrMagnitude(r) < 1e-12f) return FromToRotation(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return Normalize(glm::quat_cast(m));
}

Quat QuatUtil::FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = VecUtil::Normalize(from), b = VecUtil::Normalize(to);
    if (a == Vec3(0.f) || b == Vec3(0.f)) return Identity();
    return Normalize(glm::rotation(a, b));
}

Quat QuatUtil::Normalize(const Quat& q) {
    float len = std::sqrt(Dot(q, q));
    // Written as a negated test so that a NaN length also falls back to identity.
    if (!(len > 1e-12f) || !std::isfinite(len)) return Identity();
    return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

// ---- MatUtil ----

Mat4 MatUtil::TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(QuatUtil::Normalize(rotation));
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.f);
    return m;
}

Mat4 MatUtil::PerspectiveLH(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    if (aspect <= 0.f) aspect = 1.f;
    return glm::perspectiveLH_NO(fovYDegrees * Mathf::Deg2Rad, aspect, nearPlane, farPlane);
}

Mat4 MatUtil::View(const Vec3& position, const Quat& rotation) {
    return glm::inverse(TRS(position, rotation, Vec3(1.f)));
}

// On screen x and y run from 0 to 1, while z carries clip w; with PerspectiveLH that is the
// distance along forward. Clip x 1, y -2 and w 4 give (0.625, 0.25, 4). Behind the camera w is
// negative and mirrors x and y, so callers need to look at z.
Vec3 MatUtil::WorldToViewport(const Mat4& viewProjection, const Vec3& world) {
    Vec4 clip = viewProjection * Vec4(world, 1.f);
    float w = clip.w;
    float inv = std::fabs(w) > 1e-12f ? 1.f / w : 0.f;
    return Vec3(clip.x * inv * 0.5f + 0.5f, clip.y * inv * 0.5f + 0.5f, w);
}

Vec3 MatUtil::WorldToScreen(const Mat4& viewProjection, const Vec3& world, float width, float height) {
    Vec3 v = WorldToViewport(viewProjection, world);
    return Vec3(v.x * width, v.y * height, v.z);
}

Vec3 MatUtil::MultiplyPoint(const Mat4& m, const Vec3& p) {
    Vec4 r = m * Vec4(p, 1.f);
    return std::fabs(r.w) > 1e-12f && r.w != 1.f ? Vec3(r) / r.w : Vec3(r);
}

// With w = 0 the translation drops out, which suits directions; scale still applies.
Vec3 MatUtil::MultiplyVector(const Mat4& m, const Vec3& v) { return Vec3(m * Vec4(v, 0.f)); }

}  // namespace engine
