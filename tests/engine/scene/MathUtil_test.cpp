/*
 * Fixes the conventions of the math helpers with worked values: left-handed axes, degrees, the
 * Euler order, cut-offs for tiny input, clamping, rounding and screen coordinates. Rotations are
 * compared through ExpectSameRotation and vectors through ExpectVec, both with a tolerance. Exact
 * comparison is used where a cut-off, a clamp or a rounding rule has to give one definite value.
 * The tests share no state.
 */
#include "engine/scene/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// Same rotation (q and -q are the same rotation).
void ExpectSameRotation(const Quat& a, const Quat& b, float eps = 1e-4f) {
    // For unit quaternions the dot is the cosine of half the angle between them. The default
    // tolerance of 1e-4 thus lets about 1.6 degrees pass, and 1e-3 about 5, so this is a coarse
    // check.
    EXPECT_NEAR(std::fabs(QuatUtil::Dot(a, b)), 1.f, eps);
}
}  // namespace

TEST(MathAxes, SignOfEachRotationIsLeftHanded) {
    // +y yaws forward to the right, +x pitches forward down, +z rolls up to the left.
    ExpectVec(QuatUtil::Euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    ExpectVec(QuatUtil::Euler(90, 0, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0));
    ExpectVec(QuatUtil::Euler(0, 0, 90) * Vec3(0, 1, 0), Vec3(-1, 0, 0));
}

TEST(MathAxes, EulerAppliesZThenXThenY) {
    Vec3 v(0.3f, -0.7f, 1.1f);
    // The innermost product acts on v first: 50 about z, then 30 about x, then 40 about y.
    Vec3 stepwise = QuatUtil::AngleAxis(40, Vec3(0, 1, 0)) *
                    (QuatUtil::AngleAxis(30, Vec3(1, 0, 0)) * (QuatUtil::AngleAxis(50, Vec3(0, 0, 1)) * v));
    ExpectVec(QuatUtil::Euler(30, 40, 50) * v, stepwise);
    // Any other order gives a different result for this input.
    Vec3 xyz = QuatUtil::AngleAxis(50, Vec3(0, 0, 1)) *
               (QuatUtil::AngleAxis(40, Vec3(0, 1, 0)) * (QuatUtil::AngleAxis(30, Vec3(1, 0, 0)) * v));
    EXPECT_GT(glm::length(QuatUtil::Euler(30, 40, 50) * v - xyz), 0.05f);
}

TEST(MathAxes, EulerReadsBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{-10, 0, 0}, {350, 0, 0}},  {{10, 370, -5}, {10, 10, 355}},
        {{30, 40, 50}, {30, 40, 50}}, {{0, -90, 0}, {0, 270, 0}},  {{-45, 180, 10}, {315, 180, 10}},
        {{0, 0, 720}, {0, 0, 0}},     {{80, 200, 300}, {80, 200, 300}},
    };
    for (const auto& c : cases) {
        Vec3 e = QuatUtil::ToEuler(QuatUtil::Euler(c.in));
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        // The comparison does not wrap, so 359.999 would fail against an expected 0. Tiny negative
        // angles from rounding must come back as 0 and not as almost a full turn.
        ExpectVec(e, c.out, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            // Adding 360 to something like -1e-6 rounds to exactly 360 in float, which is outside
            // the range; this line rules that out.
            EXPECT_LT(e[i], 360.f);
        }
    }
    // Beyond +-90 pitch the same rotation reads back with the other pitch branch.
    Quat q = QuatUtil::Euler(120, 0, 0);
    // A pitch of 120 is the same rotation as pitch 60 with yaw 180 and roll 180, so the angles are
    // not compared, just the rotation they rebuild.
    Vec3 e = QuatUtil::ToEuler(q);
    ExpectSameRotation(QuatUtil::Euler(e), q);
    // Straight down: the roll folds into the yaw, the rotation is kept.
    Quat down = QuatUtil::Euler(90, 30, 20);
    // At pitch 90 yaw and roll turn about the same vertical axis, in opposite senses: yaw 30 with
    // roll 20 equals yaw 10 with roll 0. The three input angles cannot be recovered.
    ExpectSameRotation(QuatUtil::Euler(QuatUtil::ToEuler(down)), down, 1e-3f);
}

TEST(MathQuat, AngleThresholdAndSign) {
    Quat a = QuatUtil::Euler(0, 10, 0);
    EXPECT_EQ(QuatUtil::Angle(a, a), 0.f);
    EXPECT_EQ(QuatUtil::Angle(a, -a), 0.f);  // same rotation
    // 0.1 degree apart: dot = cos(0.05 deg) ~ 1 - 3.8e-7 > 1 - 1e-6 -> reads 0.
    EXPECT_EQ(QuatUtil::Angle(a, QuatUtil::Euler(0, 10.1f, 0)), 0.f);
    // One degree gives a dot of about 1 - 3.8e-5, well outside the cut-off. Near 1 a small error
    // in the dot moves the angle a lot, hence the wider tolerance than at 170 degrees.
    EXPECT_NEAR(QuatUtil::Angle(a, QuatUtil::Euler(0, 11, 0)), 1.f, 0.05f);
    EXPECT_NEAR(QuatUtil::Angle(QuatUtil::Identity(), QuatUtil::Euler(0, 170, 0)), 170.f, 0.01f);
}

TEST(MathQuat, SlerpClampsAndUnclampedExtrapolates) {
    Quat a = QuatUtil::Identity(), b = QuatUtil::Euler(0, 60, 0);
    ExpectSameRotation(QuatUtil::Slerp(a, b, 2.f), b);
    ExpectSameRotation(QuatUtil::Slerp(a, b, -1.f), a);
    ExpectSameRotation(QuatUtil::Slerp(a, b, 0.5f), QuatUtil::Euler(0, 30, 0));
    // Without the clamp, 1.5 times the 60 degree turn gives 90.
    ExpectSameRotation(QuatUtil::SlerpUnclamped(a, b, 1.5f), QuatUtil::Euler(0, 90, 0));
    // Short way round: 350 degrees of yaw is -10.
    ExpectSameRotation(QuatUtil::Slerp(a, QuatUtil::Euler(0, 340, 0), 0.5f), QuatUtil::Euler(0, -10, 0));
}

TEST(MathQuat, RotateTowardsNeverPassesTarget) {
    Quat from = QuatUtil::Identity(), to = QuatUtil::Euler(0, 90, 0);
    EXPECT_NEAR(QuatUtil::Angle(from, QuatUtil::RotateTowards(from, to, 30)), 30.f, 0.05f);
    Quat over = QuatUtil::RotateTowards(from, to, 1000);
    // Exactly 0 is fair to ask for, because Angle reads 0 for rotations this close.
    EXPECT_EQ(QuatUtil::Angle(over, to), 0.f);
    Quat stepped = from;
    // Twelve steps of 7 cover 84 degrees and the thirteenth has only 6 left. The other seven steps
    // must stay on the target and not swing around it.
    for (int i = 0; i < 20; ++i) stepped = QuatUtil::RotateTowards(stepped, to, 7);
    EXPECT_EQ(QuatUtil::Angle(stepped, to), 0.f);
}

TEST(MathQuat, LookRotationAndFromTo) {
    Quat q = QuatUtil::LookRotation(Vec3(1, 0, 0));
    ExpectVec(q * Vec3(0, 0, 1), Vec3(1, 0, 0));
    ExpectVec(q * Vec3(0, 1, 0), Vec3(0, 1, 0));
    Quat tilted = QuatUtil::LookRotation(Vec3(0, 1, 1));
    ExpectVec(tilted * Vec3(0, 0, 1), glm::normalize(Vec3(0, 1, 1)));
    EXPECT_NEAR((tilted * Vec3(1, 0, 0)).y, 0.f, 1e-5f);  // no roll: right stays level
    // A zero vector has no direction to look along, so identity is the agreed answer.
    ExpectSameRotation(QuatUtil::LookRotation(Vec3(0)), QuatUtil::Identity());
    // Looking straight up is parallel to the default up vector, so their cross product is zero and
    // gives no right axis. Only forward is checked, since the roll is free here.
    ExpectVec(QuatUtil::LookRotation(Vec3(0, 5, 0)) * Vec3(0, 0, 1), Vec3(0, 1, 0));
    // Opposite vectors leave the turning axis open; every perpendicular one will do, so the test
    // looks at where the vector ends up. The next line shows that input lengths do not matter.
    ExpectVec(QuatUtil::FromToRotation(Vec3(0, 0, 1), Vec3(0, 0, -1)) * Vec3(0, 0, 1), Vec3(0, 0, -1));
    ExpectVec(QuatUtil::FromToRotation(Vec3(1, 0, 0), Vec3(0, 3, 0)) * Vec3(1, 0, 0), Vec3(0, 1, 0));
}

TEST(MathQuat, AllZeroQuaternionActsAsIdentity) {
    // Dividing by its zero length would give NaN, which would then spread through every transform
    // built on it.
    Quat zero(0, 0, 0, 0);
    ExpectSameRotation(QuatUtil::Normalize(zero), QuatUtil::Identity());
    ExpectVec(QuatUtil::ToEuler(zero), Vec3(0));
}

TEST(MathVector, ThresholdsOfAngleAndNormalize) {
    EXPECT_NEAR(VecUtil::Angle(Vec3(1, 0, 0), Vec3(0, 2, 0)), 90.f, 1e-4f);
    EXPECT_EQ(VecUtil::Angle(Vec3(1e-8f, 0, 0), Vec3(0, 1e-8f, 0)), 0.f);  // product of lengths 1e-16
    EXPECT_NEAR(VecUtil::Angle(Vec3(1e-7f, 0, 0), Vec3(0, 1e-7f, 0)), 90.f, 1e-3f);  // 1e-14 is enough
    // A length of 1e-5 still counts as zero and gives the zero vector, while twice that is
    // normalized.
    EXPECT_EQ(VecUtil::Normalize(Vec3(1e-5f, 0, 0)), Vec3(0));
    ExpectVec(VecUtil::Normalize(Vec3(2e-5f, 0, 0)), Vec3(1, 0, 0));
    ExpectVec(VecUtil::Normalize(Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f));
}

TEST(MathVector, SlerpTurnsDirectionAndLength) {
    Vec3 half = VecUtil::Slerp(Vec3(1, 0, 0), Vec3(0, 2, 0), 0.5f);
    // Direction and length are blended separately: half of the 90 degree turn is 45, and halfway
    // from 1 to 2 is 1.5. A straight lerp would give length 1.118.
    EXPECT_NEAR(glm::length(half), 1.5f, 1e-4f);
    EXPECT_NEAR(VecUtil::Angle(half, Vec3(1, 0, 0)), 45.f, 1e-3f);
    ExpectVec(VecUtil::Slerp(Vec3(1, 0, 0), Vec3(0, 1, 0), 3.f), Vec3(0, 1, 0));
    ExpectVec(VecUtil::SlerpUnclamped(Vec3(1, 0, 0), Vec3(0, 1, 0), 2.f), Vec3(-1, 0, 0));
    // Between opposite directions the plane of the turn is undefined, so just the length and the
    // right angle to both ends are checked.
    Vec3 opposite = VecUtil::Slerp(Vec3(0, 0, 1), Vec3(0, 0, -1), 0.5f);
    EXPECT_NEAR(glm::length(opposite), 1.f, 1e-4f);
    EXPECT_NEAR(opposite.z, 0.f, 1e-4f);
}

TEST(MathScalar, LerpAngleWrapsToHalfOpenRange) {
    // Only the difference is wrapped, to above -180 and up to 180, and then added to the unwrapped
    // start. So 350 to 10 is +20 and its half gives 360, not 0; 0 to 190 is -170; and 720 to 0 is
    // no turn and stays 720. A t of 2 is clamped to 1.
    struct Case {
        float a, b, t, expect;
    } cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 180, 1, 180}, {0, -180, 1, 180},
        {0, 190, 1, -170},    {0, 90, 2, 90},     {720, 0, 1, 720}, {-90, 90, 0.5f, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.expect, 1e-3f) << c.a << "->" << c.b;
    EXPECT_EQ(Mathf::DeltaAngle(0, 180), 180.f);
    EXPECT_EQ(Mathf::DeltaAngle(0, 181), -179.f);
}

TEST(MathScalar, RoundHalfToEven) {
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0.0}, {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {1234567.5, 1234568}, {1234566.5, 1234566}, {7, 7}};
    // The comparison treats -0.0 and 0.0 as equal, so the sign of a zero result is not checked.
    for (const auto& c : cases) EXPECT_EQ(Mathf::RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_NE(Mathf::RoundHalfEven(2.5), std::round(2.5));  // the trap: std::round is half-away
    EXPECT_EQ(Mathf::RoundToInt(10.5), 10);
    // A plain cast would cut -0.5 to 0; floor has to go down to -1.
    EXPECT_EQ(Mathf::FloorToInt(-0.5), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5), 0);
    EXPECT_EQ(Mathf::TruncToInt(-1.7), -1);
}

TEST(MathScalar, ClampLerpAndColour) {
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.f);
    EXPECT_EQ(Mathf::Clamp(-3, 0, 5), 0);
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20.f);
    // An empty range would divide by zero, so it yields 0 whatever the value.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.f);
    Color c = Mathf::Lerp(Color(0, 0, 0, 0), Color(1, 0.5f, 0, 1), 0.5f);
    // Halves and quarters are exact in binary, so colours can be compared without a tolerance.
    EXPECT_EQ(c, Color(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(Mathf::Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 4.f), Color(1, 1, 1, 1));
}

TEST(MathMatrix, TrsInverseRoundTrips) {
    // Rotation together with uneven scale makes this a real test: a transpose, which inverts a
    // pure rotation, would not bring the point back.
    Mat4 m = MatUtil::TRS(Vec3(1, 2, 3), QuatUtil::Euler(10, 20, 30), Vec3(2, 3, 4));
    Vec3 p(0.5f, -1, 2);
    ExpectVec(MatUtil::MultiplyPoint(MatUtil::Inverse(m), MatUtil::MultiplyPoint(m, p)), p);
    ExpectVec(MatUtil::MultiplyPoint(m, Vec3(0)), Vec3(1, 2, 3));
}

TEST(MathMatrix, WorldToScreenOriginBottomLeftDepthAlongView) {
    Mat4 vp = MatUtil::PerspectiveLH(60, 1280.f / 720.f, 0.3f, 1000) * MatUtil::View(Vec3(0), QuatUtil::Identity());
    // The view centre lands in the middle of the screen, and z is the distance in world units, not
    // a normalized depth.
    ExpectVec(MatUtil::WorldToScreen(vp, Vec3(0, 0, 10), 1280, 720), Vec3(640, 360, 10), 1e-2f);
    Vec3 up = MatUtil::WorldToScreen(vp, Vec3(0, 1, 10), 1280, 720);
    Vec3 right = MatUtil::WorldToScreen(vp, Vec3(1, 0, 10), 1280, 720);
    EXPECT_GT(up.y, 360.f);   // y grows upwards
    EXPECT_GT(right.x, 640.f);
    // The top edge of a 60 degree view at distance 10 is 10 * tan(30) up.
    EXPECT_NEAR(MatUtil::WorldToScreen(vp, Vec3(0, 10 * std::tan(Mathf::Deg2Rad * 30), 10), 1280, 720).y, 720.f, 0.1f);
    // A point behind the camera can still project to x and y inside the screen, so callers have to
    // go by the sign of z.
    EXPECT_LE(MatUtil::WorldToScreen(vp, Vec3(0, 0, -5), 1280, 720).z, 0.f);  // behind
    EXPECT_LE(MatUtil::WorldToScreen(vp, Vec3(3, 0, 0), 1280, 720).z, 0.f);   // beside: depth 0, never drawn
    // A camera turned to +x sees +x points ahead.
    Mat4 turned = MatUtil::PerspectiveLH(60, 16.f / 9.f, 0.3f, 1000) *
                  MatUtil::View(Vec3(0, 0, 0), QuatUtil::Euler(0, 90, 0));
    Vec3 s = MatUtil::WorldToScreen(turned, Vec3(20, 0, 0), 1280, 720);
    EXPECT_NEAR(s.z, 20.f, 1e-3f);
    EXPECT_NEAR(s.x, 640.f, 1e-2f);
}
