// The air AI's behaviour graph: patrol, chase and dogfight as the data says.
#include <gtest/gtest.h>

#include "engine/scene/Time.h"
#include "forces/AIAirForce.h"
#include "forces/ForcesFixture.h"

using testsupport::ForcesFixture;

namespace {
class AIAirForceTest : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        OneFighter();
    }
    AIAirForce* Air(const std::string& id, int team, engine::Vec3 pos, float patrolDur = 1, float chaseDur = 100) {
        auto props = Unarmed();
        props->PatrolDur = patrolDur;
        props->ChaseDur = chaseDur;
        auto* go = engine::GameObject::Create(id);
        go->transform()->SetPosition(pos);
        auto* u = go->AddComponent<AIAirForce>();
        u->ResetFromDataBase(std::make_shared<Pilot>(id, id, team, PILOT::AI, AI_MODE::None), props);
        mm->AddUnit(u, true);
        return u;
    }
    void Steps(int n) {
        const auto target = engine::Time::FixedStepCount() + static_cast<std::uint64_t>(n);
        while (engine::Time::FixedStepCount() < target) Frames(1, 0.02);
    }
};
}  // namespace

TEST_F(AIAirForceTest, PatrolLeadsToTheChaseWhichDogfightsANearTargetInFront) {
    AIAirForce* hunter = Air("AIA1", 1, {0, 300, 0});
    Air("AIS1", 0, {0, 300, 150});  // ahead and near: dogfight range is half the radar
    Steps(2);
    EXPECT_EQ(hunter->AIStateMachine.CurrentStateName(), "Patrol");
    Steps(50);  // patrol time runs at (AIDiff + 0.5) = 1 per second
    EXPECT_EQ(hunter->AIStateMachine.CurrentStateName(), "Chase");
    Steps(40);
    EXPECT_EQ(hunter->AIStateMachine.CurrentStateName(), "DFC");
    EXPECT_TRUE(hunter->InDFCState());
    EXPECT_TRUE(hunter->IsInDFCMode);
}

TEST_F(AIAirForceTest, ATargetThatDiesSendsTheHunterBackAndNothingBecomesNaN) {
    AIAirForce* hunter = Air("AIA1", 1, {0, 300, 0});
    AIAirForce* prey = Air("AIS1", 0, {0, 300, 150});
    Steps(100);
    ASSERT_EQ(hunter->CandidatedEnemy.Get(), prey);
    prey->Kill(nullptr, nullptr, -1);
    Steps(60);
    EXPECT_NE(hunter->AIStateMachine.CurrentStateName(), "DFC");
    for (AIAirForce* u : {hunter, prey}) {
        const engine::Vec3 p = u->transform()->Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // The goal is pulled inside the level's bounds and above the ground.
    hunter->GoalPos = {1e6f, -500, 0};
    hunter->FixGoalPosProblems();
    EXPECT_LE(hunter->GoalPos.x, 800.f);
    EXPECT_GE(hunter->GoalPos.y, 50.f);
}
