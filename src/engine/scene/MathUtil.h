#pragma once
// The engine's math conventions in one place: left-handed axes, y up, z forward;
// angles in degrees. Quaternions rotate with the usual Hamilton product (q * v),
// which in these axes means: +y turns forward towards +x (yaw right), +x turns
// forward down (pitch down), +z turns up towards -x (roll left).
// Euler angles compose in one fixed order: z first, then x, then y
// (q = qy * qx * qz), and read back as three angles in [0, 360).
#include "engine/base/MathTypes.h"

namespace engine {

// Scalar helpers.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.f;
    static constexpr float Rad2Deg = 180.f / PI;
    static constexpr float Epsilon = 1.17549435e-38f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // t of v between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float v);
    // v wrapped into [0, length).
    static float Repeat(float v, float length);
    // Shortest signed difference from a to b, in (-180, 180].
    static float DeltaAngle(float a, float b);
    // Interpolates angles the short way round: the step b - a is wrapped to (-180, 180].
    static float LerpAngle(float a, float b, float t);
    // Round half to even (banker's rounding): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0.
    // std::round rounds halves away from zero and is not this.
    static double RoundHalfEven(double v);
    static float Round(float v) { return static_cast<float>(RoundHalfEven(v)); }
    static int RoundToInt(double v) { return static_cast<int>(RoundHalfEven(v)); }
    static int FloorToInt(double v);
    static int CeilToInt(double v);
    static int TruncToInt(double v) { return static_cast<int>(v); }
    static float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }  // 1 for zero, as the game expects
    static bool Approximately(float a, float b);

    static Color Lerp(const Color& a, const Color& b, float t);
    static Color LerpUnclamped(const Color& a, const Color& b, float t);
};

// Vector helpers.
struct VecUtil {
    static constexpr Vec3 Forward{0, 0, 1};
    static constexpr Vec3 Up{0, 1, 0};
    static constexpr Vec3 Right{1, 0, 0};

    static float Magnitude(const Vec3& v);
    static float SqrMagnitude(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    static float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }
    // Unit vector, or the zero vector when the length is at most 1e-5.
    static Vec3 Normalize(const Vec3& v);
    // Unsigned angle in degrees [0, 180]; 0 when |a| * |b| < 1e-15.
    static float Angle(const Vec3& a, const Vec3& b);
    // Signed angle from a to b seen around axis (positive = clockwise looking along axis).
    static float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
    static Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    // Spherical interpolation of direction and length; t clamped to [0, 1].
    static Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
    // Same, t not clamped (extrapolates the turn and the length).
    static Vec3 SlerpUnclamped(const Vec3& a, const Vec3& b, float t);
    static Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
    static Vec3 ClampMagnitude(const Vec3& v, float maxLength);
};

// Quaternion helpers (degrees).
struct QuatUtil {
    static Quat Identity() { return Quat(1, 0, 0, 0); }
    // Rotation applying z, then x, then y (degrees).
    static Quat Euler(float x, float y, float z);
    static Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
    // Euler angles of q in the same order, each in [0, 360).
    static Vec3 ToEuler(const Quat& q);
    static Quat AngleAxis(float degrees, const Vec3& axis);
    // Angle in degrees between two rotations; 0 when |dot| > 1 - 1e-6.
    static float Angle(const Quat& a, const Quat& b);
    static float Dot(const Quat& a, const Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
    // Shortest-path spherical interpolation; t clamped to [0, 1].
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    static Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    // Turns from towards to by at most maxDegrees, never past to.
    static Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
    // Rotation whose z axis is forward and whose y axis is as close to up as possible.
    // A zero forward gives the identity; forward parallel to up turns +z onto forward.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = VecUtil::Up);
    static Quat FromToRotation(const Vec3& from, const Vec3& to);
    // Unit quaternion; an all-zero (or non-finite) quaternion becomes the identity.
    static Quat Normalize(const Quat& q);
    static Quat Inverse(const Quat& q) { return glm::inverse(q); }
    static Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
};

// Matrix helpers.
struct MatUtil {
    static Mat4 Inverse(const Mat4& m) { return glm::inverse(m); }
    // Translation * rotation * scale.
    static Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
    // Projection of a left-handed camera looking along +z: vertical field of view in
    // degrees, clip depth -1..1 (GL), clip w = distance along the view axis.
    static Mat4 PerspectiveLH(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // World -> view for a camera at position with rotation (scale ignored).
    static Mat4 View(const Vec3& position, const Quat& rotation);
    // World point -> screen pixels: x from the left, y from the BOTTOM, z = depth along
    // the view axis in world units (<= 0 means behind the camera, never drawn).
    static Vec3 WorldToScreen(const Mat4& viewProjection, const Vec3& world, float width, float height);
    // Same in viewport units (0..1 across the screen).
    static Vec3 WorldToViewport(const Mat4& viewProjection, const Vec3& world);
    static Vec3 MultiplyPoint(const Mat4& m, const Vec3& p);
    static Vec3 MultiplyVector(const Mat4& m, const Vec3& v);
};

}  // namespace engine
