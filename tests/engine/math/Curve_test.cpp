/*
 * Evaluates curves at points worked out by hand, then checks key order, wrapping outside the key
 * range and reading from JSON. A key is written as time, value, in tangent, out tangent. The wrap
 * modes are set on the curve after it is built, separately for times before the first key and
 * after the last.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Curve.h"
#include "engine/math/CurveJson.h"

using namespace engine;

TEST(Curve, EmptyAndSingleKey) {
    EXPECT_EQ(Curve().Evaluate(3.f), 0.f);
    // Both tangents are 1, yet the value stays 7 on either side: a lone key's slope is not
    // continued.
    Curve one({{2.f, 7.f, 1.f, 1.f}});
    EXPECT_EQ(one.Evaluate(-10.f), 7.f);
    EXPECT_EQ(one.Evaluate(10.f), 7.f);
}

TEST(Curve, LinearAndEaseInOutShapes) {
    // The arguments are start time, start value, end time, end value: a slope of 2, so 0.5 gives
    // 1.
    Curve lin = Curve::Linear(0, 0, 2, 4);
    EXPECT_NEAR(lin.Evaluate(0.5f), 1.f, 1e-6);
    EXPECT_NEAR(lin.Evaluate(1.5f), 3.f, 1e-6);
    Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6);
    // Smoothstep 3s^2 - 2s^3: slow at the ends.
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6);
    EXPECT_NEAR(ease.Evaluate(0.75f), 0.84375f, 1e-6);
    // The order differs from Linear: start time, end time, then the value.
    Curve flat = Curve::Constant(0, 5, 3);
    EXPECT_EQ(flat.Evaluate(2.5f), 3.f);
}

TEST(Curve, HermiteUsesBothTangentsScaledBySegmentLength) {
    // Segment of length 2: out tangent 1 at the start, in tangent -1 at the end.
    Curve c({{0, 0, 0, 1}, {2, 0, -1, 0}});
    // h10*dt*m0 + h11*dt*m1 at s=0.5: 0.125*2*1 + (-0.125)*2*(-1) = 0.5
    EXPECT_NEAR(c.Evaluate(1.f), 0.5f, 1e-6);
    // Keys are hit exactly.
    Curve d({{0, 1, 0, 5}, {1, -2, 3, 0}, {3, 4, 0, 0}});
    // The steep tangents have no weight at the ends of a segment, so each key gives back its own
    // value.
    EXPECT_FLOAT_EQ(d.Evaluate(0), 1);
    EXPECT_FLOAT_EQ(d.Evaluate(1), -2);
    EXPECT_FLOAT_EQ(d.Evaluate(3), 4);
}

TEST(Curve, InfiniteTangentHoldsTheLeftValue) {
    Curve c({{0, 1, 0, INFINITY}, {1, 5, 0, 0}});
    // The step comes exactly at the right key: just before it the left value still holds.
    EXPECT_EQ(c.Evaluate(0.99f), 1.f);
    EXPECT_EQ(c.Evaluate(1.f), 5.f);
}

TEST(Curve, WrapModesTable) {
    struct Case { WrapMode mode; float t; float expected; };
    // Linear 0 -> 10 over [1, 3].
    const Case cases[] = {
        {WrapMode::Clamp, -5.f, 0.f},   {WrapMode::Clamp, 9.f, 10.f},
        {WrapMode::Loop, 3.5f, 2.5f},   {WrapMode::Loop, 0.5f, 7.5f},  {WrapMode::Loop, 5.f, 0.f},
        {WrapMode::PingPong, 3.5f, 7.5f}, {WrapMode::PingPong, 5.5f, 2.5f}, {WrapMode::PingPong, 0.f, 5.f},
    };
    for (const Case& k : cases) {
        // The period is 2. Loop moves 0.5 to 2.5, three quarters of the way, which gives 7.5.
        // PingPong goes there and back in 4: 5.5 is 4.5 past the start, so 0.5 into a new round,
        // which gives 2.5.
        Curve c = Curve::Linear(1, 0, 3, 10);
        c.preWrap = c.postWrap = k.mode;
        EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-4) << "mode " << int(k.mode) << " t " << k.t;
    }
}

TEST(Curve, PreAndPostWrapAreIndependent) {
    Curve c = Curve::Linear(0, 0, 1, 1);
    c.preWrap = WrapMode::Clamp;
    c.postWrap = WrapMode::Loop;
    // Swapped modes would show: looping would give 0.75 here, and clamping would give 1 below.
    EXPECT_NEAR(c.Evaluate(-0.25f), 0.f, 1e-6);
    EXPECT_NEAR(c.Evaluate(1.25f), 0.25f, 1e-6);
}

TEST(Curve, KeysAreSortedAndAddKeyReplacesSameTime) {
    Curve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
    ASSERT_EQ(c.Length(), 3u);
    EXPECT_EQ(c.StartTime(), 0.f);
    EXPECT_EQ(c.EndTime(), 2.f);
    // Time 1 is taken, so this replaces the key and the count stays 3; the key at 0.5 is new and
    // goes in second.
    c.AddKey({1, 99, 0, 0});
    c.AddKey({0.5f, 5, 0, 0});
    ASSERT_EQ(c.Length(), 4u);
    EXPECT_EQ(c.Keys()[1].time, 0.5f);
    EXPECT_EQ(c.Evaluate(1.f), 99.f);
}

TEST(Curve, FromJsonTextReadsKeysAndWraps) {
    auto c = Curve::FromJsonText(R"([{"t":0,"v":0,"in":0,"out":2},{"t":1,"v":2}])");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Keys()[0].outTangent, 2.f);
    // A tangent left out reads as 0, and a wrap mode left out, further down, as Clamp.
    EXPECT_EQ(c->Keys()[1].inTangent, 0.f);
    auto w = Curve::FromJsonText(R"({"keys":[{"t":0,"v":0},{"t":1,"v":1}],"post":"pingpong"})");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->postWrap, WrapMode::PingPong);
    EXPECT_EQ(w->preWrap, WrapMode::Clamp);
}

TEST(Curve, FromJsonTextRejectsBadData) {
    // Well-formed JSON with the wrong content fails like broken text: a missing v, a quoted
    // number, an object without keys, an unknown wrap name.
    const char* bad[] = {
        "", "[{\"t\":0}]", "[{\"t\":\"0\",\"v\":1}]", "{\"v\":1}", "[1,2]", "{\"keys\":[],\"pre\":\"bounce\"}", "[{",
    };
    for (const char* text : bad) {
        // A fresh string for each case, so that a message from the case before can't satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(Curve::FromJsonText(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}
