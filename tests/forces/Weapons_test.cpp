// The AI's weapon decision: its timing, its targets and the recorded requests.
#include <gtest/gtest.h>

#include "engine/scene/Time.h"
#include "forces/ForcesFixture.h"

using testsupport::ForcesFixture;
using testsupport::SteppingUnit;

namespace {
int Requests(const AIForce& u, int slot) {
    int n = 0;
    for (const auto& r : u.Requests) n += r.slot == slot;
    return n;
}
}  // namespace

TEST_F(ForcesFixture, AnUnarmedUnitNeverFiresEvadesOrDropsFlares) {
    auto* u = Unit<SteppingUnit>("AIA1", 1, Unarmed());
    Unit("AIA2", 0, Unarmed(), {0, 0, 50});
    Frames(600);  // 10 s
    EXPECT_TRUE(u->Requests.empty());
    EXPECT_EQ(u->evades, 0);
    EXPECT_EQ(u->flares, 0);
}

TEST_F(ForcesFixture, TheDecisionRunsOneStepInTenAndFiresABurstOfFive) {
    auto* gunner = Unit<SteppingUnit>("AIA1", 1, Gunner(10, 0.5f));
    Unit("AIA2", 0, Unarmed(), {0, 0, 100});  // ahead, in range
    // 0.02 s steps: the tenth step is at 0.2 s; the burst then takes 0.6 s.
    while (engine::Time::FixedStepCount() < 9) Frames(1);
    EXPECT_EQ(gunner->ShotCount, 0);
    Frames(60);
    EXPECT_EQ(gunner->ShotCount, 5);
    EXPECT_EQ(Requests(*gunner, 1), 5);
    EXPECT_NEAR(gunner->NextTurretTime, 0.2 + 10 / (0.5 + 0.5), 1e-6);
    const double first = gunner->Requests.front().time, last = gunner->Requests.back().time;
    EXPECT_NEAR(last - first, 0.6, 0.05);
    ASSERT_TRUE(gunner->Requests.front().target);
}

TEST_F(ForcesFixture, AZeroCheckIntervalIsTreatedAsEveryStep) {
    gm->EnemyWeaponCheckPerFixedUpdate = 0;
    auto* gunner = Unit<SteppingUnit>("AIA1", 1, Gunner());
    Unit("AIA2", 0, Unarmed(), {0, 0, 100});
    Frames(3);
    EXPECT_GT(gunner->ShotCount, 0);
}

TEST_F(ForcesFixture, NoTargetInReachAdvancesTheGunTimerWithoutABurst) {
    auto* gunner = Unit<SteppingUnit>("AIA1", 1, Gunner());
    Unit("AIA2", 0, Unarmed(), {0, 0, 900});   // beyond the gun's 500
    Unit("AIA3", 0, Unarmed(), {0, 0, -100});  // behind: 180° off the nose
    Frames(30);
    EXPECT_EQ(gunner->ShotCount, 0);
    EXPECT_GT(gunner->NextTurretTime, 10.0);
}

TEST_F(ForcesFixture, RemotePeopleAndTheDeadNeverDecide) {
    auto* human = Unit<SteppingUnit>("p2", 1, Gunner(), {}, FORCE_KIND::Air, PILOT::Human);
    auto* dead = Unit<SteppingUnit>("AIA9", 1, Gunner(), {10, 0, 0});
    dead->Kill(nullptr, nullptr, -1);
    Unit("AIA2", 0, Unarmed(), {0, 0, 100});
    Frames(120);
    EXPECT_EQ(human->ShotCount, 0);
    EXPECT_EQ(dead->ShotCount, 0);
    EXPECT_EQ(human->FixedUpdateChecker, dead->FixedUpdateChecker);  // both still count steps

    // The realtime channel fires a remote person's aircraft through Shoot.
    Instrument* target = mm->AIAirForces[2].Get();
    human->Shoot(target, 1);
    human->Shoot(target, 2);
    human->Shoot(target, 4);
    human->Shoot(target, 3);  // no such slot
    ASSERT_EQ(human->Requests.size(), 3u);
    EXPECT_EQ(human->Requests[0].slot, 1);
    EXPECT_EQ(human->Requests[1].slot, 2);
    EXPECT_EQ(human->Requests[2].slot, 4);
    EXPECT_EQ(human->Requests[1].target.Get(), target);
}

TEST_F(ForcesFixture, EvasionAndFlaresFollowTheirIntervals) {
    auto props = std::make_shared<InstrumentProps>(0, 100.f, -1, -1, -1, 0.f, 0.f, 1.f, 1.f, 1.f, 2.f, 3.f, 30.f,
                                                   60.f, 500.f, 800.f, 1.f);
    auto* u = Unit<SteppingUnit>("AIA1", 1, props);
    // Offline the first flare waits 5 s; evasion every 2 s from the first check.
    while (engine::Time::Now() < 4.9) Frames(1);
    EXPECT_EQ(u->flares, 0);
    EXPECT_EQ(u->evades, 3);  // 0.2, 2.2, 4.2
    while (engine::Time::Now() < 5.3) Frames(1);
    EXPECT_EQ(u->flares, 1);
    EXPECT_NEAR(u->NextAntiMslTime, 5.2 + 3 / 1.5, 1e-4);
}

TEST_F(ForcesFixture, AnAirUnitLaunchesOnlyAtItsChosenEnemy) {
    auto props = std::make_shared<InstrumentProps>(0, 100.f, -1, 5, -1, 0.f, 0.f, 1.f, 4.f, 1.f, -1.f, -1.f, 30.f,
                                                   60.f, 500.f, 800.f, 1.f);
    auto* u = Unit<SteppingUnit>("AIA1", 1, props);
    AIForce* ahead = Unit("AIA2", 0, Unarmed(), {0, 0, 300});
    Frames(30);
    EXPECT_EQ(u->MissileCount, 0);  // no chosen enemy
    u->CandidatedEnemy = ahead;
    u->NextMissleTime = 0;
    Frames(15);
    EXPECT_EQ(u->MissileCount, 1);
    EXPECT_EQ(Requests(*u, 2), 1);
}

// The missile interval runs from a launch: checks with nothing in reach cost nothing, so a target that
// appears after the first check draws a missile at the next check, not a whole interval later.
TEST_F(ForcesFixture, TheMissileIntervalRunsFromALaunchNotFromAnEmptyCheck) {
    struct Case {
        const char* name;
        FORCE_KIND kind;
        engine::Vec3 enemyAt;
        double targetFrom;  // game time the air unit picks the enemy (ground units find it themselves); < 0 never
        bool atPlayer;
        double launchAt;  // < 0: no launch
    };
    const Case cases[] = {
        {"an air unit with its target from the start", FORCE_KIND::Air, {0, 0, 300}, 0.0, false, 0.2},
        {"an air unit whose target comes after the first check", FORCE_KIND::Air, {0, 0, 300}, 1.0, false, 1.2},
        {"an air unit chasing the player", FORCE_KIND::Air, {0, 0, 300}, 1.0, true, 1.2},
        {"an air unit without a target", FORCE_KIND::Air, {0, 0, 300}, -1.0, false, -1},
        {"an air unit whose target is beyond reach", FORCE_KIND::Air, {0, 0, 900}, 1.0, false, -1},
        {"a ground unit with an enemy in reach", FORCE_KIND::Ground, {0, 300, 300}, 0.0, false, 0.2},
        {"a ground unit whose enemy is beyond reach", FORCE_KIND::Ground, {0, 300, 900}, 0.0, false, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Times are from the case's start: a unit's checks count its own steps.
        const double t0 = engine::Time::Now();
        auto props = std::make_shared<InstrumentProps>(0, 100.f, -1, 5, -1, 0.f, 0.f, 1.f, 4.f, 1.f, -1.f, -1.f, 30.f,
                                                       60.f, 500.f, 800.f, 1.f);
        auto* u = Unit<SteppingUnit>("AIA1" + std::to_string(++n), 1, props, {}, c.kind);
        AIForce* enemy = c.atPlayer ? PlayerUnit() : Unit("AIA2" + std::to_string(n), 0, Unarmed(), c.enemyAt);
        enemy->transform()->SetPosition(c.enemyAt);
        const double spent = u->NextMissleTime;
        double launched = -1;
        while (engine::Time::Now() - t0 < 3.0) {
            if (c.targetFrom >= 0 && engine::Time::Now() - t0 >= c.targetFrom - 1e-6) u->CandidatedEnemy = enemy;
            Frames(1);
            if (launched < 0 && u->MissileCount > 0) launched = u->Requests.back().time - t0;
        }
        if (c.launchAt < 0) {
            EXPECT_EQ(u->MissileCount, 0);
            EXPECT_EQ(u->NextMissleTime, spent);  // nothing was spent
        } else {
            EXPECT_NEAR(launched, c.launchAt, 0.03);
            EXPECT_EQ(u->MissileCount, 1);  // the next one waits the interval
            EXPECT_NEAR(u->NextMissleTime - t0, launched + 4 * (2 - 1.f), 1e-4);
            EXPECT_EQ(u->Requests.back().target.Get(), enemy);
        }
        u->Kill(nullptr, nullptr, -1);
        enemy->Kill(nullptr, nullptr, -1);
        Instrument::LocalPlayer = nullptr;
    }
}
