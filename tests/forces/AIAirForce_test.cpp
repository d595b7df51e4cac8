// The air AI's behaviour graph: patrol, chase and dogfight as the data says.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

// A remote person's position reports: untrusted, checked in order; each row's time is after the last.
TEST_F(AIAirForceTest, RemotePositionsMustBeFiniteInsideTheLevelAndWithinAFlightFromTheLast) {
    using R = AIAirForce::RemotePosResult;
    AIAirForce* remote = Air("p2", 1, {0, 300, 0});
    remote->MyPilot->PilotMode = PILOT::Human;
    remote->RemoteMaxSpeed = 200;
    remote->RemoteJumpSlack = 60;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    struct Report {
        const char* name;
        int stepsBefore;  // 0.02 s each
        engine::Vec3 pos;
        R result;
        engine::Vec3 goal;  // GoalPos afterwards
    };
    // Without a level: ±1000 across, the flight floor 20 m up, the ceiling at 800.
    const Report reports[] = {
        {"the first report is taken wherever it is", 0, {900, 300, -900}, R::Accepted, {900, 300, -900}},
        {"not a number", 1, {nan, 300, -900}, R::Refused, {900, 300, -900}},
        {"infinite", 1, {900, inf, -900}, R::Refused, {900, 300, -900}},
        {"beyond the level's edge is clamped to it", 50, {1150, 300, -900}, R::Clamped, {1000, 300, -900}},
        {"a jump of 400 m at once", 0, {1000, 300, -500}, R::Refused, {1000, 300, -900}},
        {"the same place two seconds on", 100, {1000, 300, -500}, R::Accepted, {1000, 300, -500}},
        {"below the flight floor is raised to it", 100, {1000, 5, -500}, R::Clamped, {1000, 20, -500}},
        {"above the ceiling is lowered to it", 200, {1000, 5000, -500}, R::Clamped, {1000, 800, -500}},
        {"far outside and far away", 1, {-5000, 300, 5000}, R::Refused, {1000, 800, -500}},
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.name);
        Steps(r.stepsBefore);
        EXPECT_EQ(remote->RemotePos(r.pos), r.result);
        EXPECT_EQ(remote->GoalPos, r.goal);
    }
    Steps(50);  // the flight steers toward the accepted goal
    EXPECT_LT(glm::distance(remote->transform()->Position() + remote->transform()->Forward(), remote->GoalPos),
              glm::distance(remote->transform()->Position(), remote->GoalPos));

    AIAirForce* ai = Air("AIA2", 1, {0, 300, 0});
    const engine::Vec3 before = ai->GoalPos;
    EXPECT_EQ(ai->RemotePos({10, 300, 10}), R::Refused);  // the AI's own aircraft take no reports
    EXPECT_EQ(ai->GoalPos, before);
    remote->Kill(nullptr, nullptr, -1);
    EXPECT_EQ(remote->RemotePos({1000, 800, -500}), R::Refused);  // nor do wrecks
}
