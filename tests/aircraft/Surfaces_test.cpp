// The control surfaces' deflection in proportion to the step's pitch and roll,
// and the curve shake's incremental sway.
#include <gtest/gtest.h>

#include <cmath>

#include "aircraft/CameraShake.h"
#include "aircraft/FlightFixture.h"
#include "engine/scene/MathUtil.h"

using testsupport::FlightFixture;

namespace {
// Two rotations are the same when their quaternions agree up to sign.
bool SameRotation(const engine::Quat& a, const engine::Quat& b) {
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.f) < 1e-5f;
}
}  // namespace

TEST_F(FlightFixture, FlapsDeflectByThePitchAndRollOfTheStep) {
    Fighter& f = MyFighter();
    ASSERT_FALSE(f.Elevators.empty());
    ASSERT_FALSE(f.FlapsL.empty());
    ASSERT_FALSE(f.FlapsR.empty());
    f.MaxElevatorAngle = 0.5f;
    f.MaxFlapsAngle = 0.25f;
    for (std::size_t i = 0; i < f.InitElevatorsLocalRot.size(); ++i) f.InitElevatorsLocalRot[i] = {3, 4, float(i)};
    for (auto& r : f.InitFlapsLLocalRot) r = {0, 10, 5};
    for (auto& r : f.InitFlapsRLocalRot) r = {0, -10, -5};
    auto* probe = engine::GameObject::Create("Probe")->transform();
    struct Case {
        engine::Vec3 euler;                // the aircraft after this step's rotations
        engine::Vec3 oldRight, oldUpward;  // its axes before them
        float elevator, flap;              // degrees added to the resting z angle
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0},                         // no turn: at rest
        {{0, 0, 0}, {0.6f, 0.8f, 0}, {0, 0.6f, 0.8f}, 16, 8},            // 0.8 × 0.5 × 40, 0.8 × 0.25 × 40
        {{0, 0, 0}, {0.6f, -0.8f, 0}, {0, 0.6f, -0.8f}, -16, -8},        // the other way
        {{0, 90, 0}, {0, -0.25f, 0.97f}, {0.5f, 0.866f, 0}, 10, -2.5f},  // forward is +x after a right yaw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.y << " " << c.elevator << " " << c.flap);
        probe->SetRotation(engine::QuatUtil::Euler(c.euler));
        player->Flaps_Step(probe, c.oldRight, c.oldUpward);
        for (std::size_t i = 0; i < f.Elevators.size() && i < f.InitElevatorsLocalRot.size(); ++i) {
            const engine::Vec3 r = f.InitElevatorsLocalRot[i];
            EXPECT_TRUE(
                SameRotation(f.Elevators[i]->LocalRotation(), engine::QuatUtil::Euler(r.x, r.y, r.z + c.elevator)));
        }
        for (auto* flap : f.FlapsL)
            EXPECT_TRUE(SameRotation(flap->LocalRotation(), engine::QuatUtil::Euler(0, 10, 5 - c.flap)));
        for (auto* flap : f.FlapsR)
            EXPECT_TRUE(SameRotation(flap->LocalRotation(), engine::QuatUtil::Euler(0, -10, -5 + c.flap)));
    }
}

TEST_F(FlightFixture, CameraShakeAddsTheScaledCurvesToThePose) {
    auto* go = engine::GameObject::Create("Shaken");
    auto* shake = go->AddComponent<CameraShake>();
    shake->curvX = engine::Curve::Linear(0, 0, 10, 10);  // value = time
    shake->curvY = engine::Curve::Constant(0, 10, -1);
    shake->curvPosX = engine::Curve::Linear(0, 0, 10, 20);  // value = 2 × time
    shake->curvPosY = engine::Curve::Constant(0, 10, 0.5f);
    struct Case {
        engine::Vec2 prop, propPos;
        float t;
        engine::Vec3 euler, offset;  // the step from a resting pose; the offset is along the turned axes
    };
    const Case cases[] = {
        {{1, 0}, {1, 0}, 3, {0, 0, 0}, {0, 0, 0}},          // no amplitude: no sway
        {{1, 2}, {1, 0}, 3, {6, -2, 0}, {0, 0, 0}},         // 2 × (3, -1)
        {{0.5f, 2}, {2, 3}, 4, {4, -2, 0}, {48, 1.5f, 0}},  // time scaled: curves at 2 and 8
        {{2, -1}, {1, 1}, 1, {-2, 1, 0}, {2, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        go->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
        go->transform()->SetLocalPosition({0, 0, 0});
        shake->curvProp = c.prop;
        shake->curvPropPos = c.propPos;
        shake->Apply(c.t);
        EXPECT_TRUE(SameRotation(go->transform()->LocalRotation(), engine::QuatUtil::Euler(c.euler)));
        const engine::Vec3 p = go->transform()->LocalPosition();
        const engine::Vec3 expected = engine::QuatUtil::Euler(c.euler) * c.offset;
        EXPECT_NEAR(p.x, expected.x, 1e-4);
        EXPECT_NEAR(p.y, expected.y, 1e-4);
        EXPECT_NEAR(p.z, expected.z, 1e-4);
    }
    // Incremental: a second frame without a reset adds the sway again.
    go->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    go->transform()->SetLocalPosition({0, 0, 0});
    shake->curvProp = {1, 0};
    shake->curvPropPos = {1, 1};
    shake->Apply(1);
    shake->Apply(1);
    EXPECT_NEAR(go->transform()->LocalPosition().x, 4, 1e-4);
}
