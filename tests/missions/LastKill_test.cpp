// The kill camera: which vantage point a kill is filmed from, the slow motion
// it runs on real time and what it gives back at its end, and the career
// script waiting for it.
#include <gtest/gtest.h>

#include "aircraft/FlightFixture.h"
#include "engine/scene/Time.h"
#include "forces/AIAirForce.h"
#include "missions/LastKillManager.h"

namespace {

using Effect = LastKillManager::Effect;

TEST(LastKillChoice, AHeadOnOrDistantKillIsFilmedFromASafeVantagePoint) {
    struct Case {
        int pick;
        float forwardDot, distance;
        Effect expected;
    } cases[] = {
        {0, 0.2f, 40, Effect::BackOfPlane},        // near, crossing: the player's own view
        {0, 0.2f, 61, Effect::RotateAroundEnemy},  // too far for it
        {0, 0.9f, 40, Effect::RotateAroundEnemy},  // straight ahead: the player's view hides it
        {2, -0.9f, 40, Effect::FrontPos},          // head on: not from beyond it
        {2, 0.f, 500, Effect::EnemyPlayer},
        {1, 0.99f, 900, Effect::FrontPos},
        {3, -0.99f, 5, Effect::RotateAroundEnemy},
        {7, 0.f, 10, Effect::RotateAroundEnemy},  // an out-of-range draw stays a valid effect
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastKillManager::ChooseEffect(c.pick, c.forwardDot, c.distance), c.expected)
            << c.pick << " " << c.forwardDot << " " << c.distance;
}

class LastKillTest : public testsupport::FlightFixture {
protected:
    void TearDown() override {
        if (LastKillManager::Me) engine::GameObject::Destroy(LastKillManager::Me->gameObject());
        LastKillManager::IsShowing = false;
        engine::Time::SetScale(1);
        engine::Time::SetFixedDelta(0.02f);
        FlightFixture::TearDown();
    }
};

TEST_F(LastKillTest, TheKillIsFilmedInSlowMotionAndNormalTimeComesBack) {
    engine::GameObject* go = engine::GameObject::Create("Falling");
    go->transform()->SetPosition(player->transform()->Position() + engine::Vec3(0, 0, 200));
    auto* target = go->AddComponent<AIAirForce>();
    LastKillManager::StartEffect(target);
    ASSERT_TRUE(LastKillManager::Me);
    EXPECT_TRUE(LastKillManager::IsShowing);
    const LastKillManager& k = *LastKillManager::Me;
    float slowest = 1;
    const int frames = static_cast<int>(k.AnimationDuration * 60) - 5;
    for (int i = 0; i < frames; ++i) {
        Frames(1);
        ASSERT_TRUE(LastKillManager::IsShowing) << "frame " << i;
        const float s = engine::Time::Scale();
        EXPECT_GE(s, k.MinTimeScale);
        EXPECT_FLOAT_EQ(engine::Time::FixedDelta(), 0.02f * s);
        slowest = std::min(slowest, s);
    }
    EXPECT_LT(slowest, 0.5f) << "the kill is shown slowed down";
    ASSERT_TRUE(k.Camera());
    EXPECT_TRUE(k.Camera()->ActiveSelf());
    Frames(20);
    EXPECT_FALSE(LastKillManager::IsShowing);
    EXPECT_FALSE(k.Camera()->ActiveSelf());
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    EXPECT_FLOAT_EQ(engine::Time::FixedDelta(), 0.02f);
}

TEST_F(LastKillTest, AFilmedUnitThatIsGoneEndsTheEffectAtOnce) {
    engine::GameObject* go = engine::GameObject::Create("Falling");
    auto* target = go->AddComponent<AIAirForce>();
    LastKillManager::StartEffect(target);
    Frames(10);
    engine::GameObject::Destroy(go);
    Frames(3);
    EXPECT_FALSE(LastKillManager::IsShowing);
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    LastKillManager::StartEffect(nullptr);  // nothing to film: nothing happens
    EXPECT_FALSE(LastKillManager::IsShowing);
}

}  // namespace
