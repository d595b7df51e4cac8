// Combat units: properties, teams and enemies, ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "forces/ForcesFixture.h"
#include "forces/PilotIds.h"

using testsupport::ForcesFixture;

// Checks three separate things: how InstrumentProps clamps and derives its values, which units
// count as enemies, and the form of generated pilot ids. The enemy tests need a populated scene
// and call RefreshEnemyList after creating their units, since the lists are read right after that
// call.
TEST(InstrumentProps, ClampsTheSkillAndDerivesTheFlags) {
    struct Case {
        float diff, stored;
    } cases[] = {{1.7f, 1.f}, {-0.2f, 0.f}, {0.4f, 0.4f}, {1.f, 1.f}, {0.f, 0.f}};
    for (const Case& c : cases) {
        InstrumentProps p(3, 50, -1, 5, -1, 1, 2, 3, 4, 5, 0, 2, 30, 60, 100, 200, c.diff);
        EXPECT_FLOAT_EQ(p.AIDiff, c.stored) << c.diff;
    }
    // An id of -1 means the weapon is absent: the third to fifth arguments, -1, 5 and -1, give no
    // turret, a missile and no four-missile weapon.
    InstrumentProps p(3, 50, -1, 5, -1, 1, 2, 3, 4, 5, 0, 2, 30, 60, 100, 200, 0.5f);
    EXPECT_FALSE(p.HasTurret);
    EXPECT_TRUE(p.HasMissile);
    EXPECT_FALSE(p.Has4Missile);
    EXPECT_FALSE(p.CanEvade);  // EvadeIntrvl 0
    EXPECT_TRUE(p.HasAA);
    // NaN compares false with everything, so a plain range check could let it through; it has to
    // end up as 0.
    InstrumentProps nan(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::nanf(""));
    EXPECT_FLOAT_EQ(nan.AIDiff, 0.f);
}

TEST_F(ForcesFixture, EnemiesAreUnitsOfOtherTeams) {
    AIForce* me = Unit("A", 1, Unarmed());
    AIForce* friendUnit = Unit("B", 1, Unarmed());
    AIForce* foe = Unit("C", 0, Unarmed());
    AIForce* deadFoe = Unit("D", 2, Unarmed());
    // Killed before the checks, so being on another team is not enough to make it an enemy.
    deadFoe->Kill(nullptr, nullptr, -1);
    EXPECT_FALSE(me->IsEnemyInstrument(me));
    EXPECT_FALSE(me->IsEnemyInstrument(friendUnit));
    EXPECT_TRUE(me->IsEnemyInstrument(foe));
    EXPECT_FALSE(me->IsEnemyInstrument(deadFoe));
    EXPECT_FALSE(me->IsEnemyInstrument(nullptr));

    AIForce* player = PlayerUnit(0);
    me->RefreshEnemyList();
    // The player and foe; the teammate and the dead unit are left out.
    ASSERT_EQ(me->AllEnemies.size(), 2u);
    EXPECT_NE(std::find(me->AllEnemies.begin(), me->AllEnemies.end(), player), me->AllEnemies.end());
    EXPECT_NE(std::find(me->AllEnemies.begin(), me->AllEnemies.end(), foe), me->AllEnemies.end());
    foe->RefreshEnemyList();  // the player is on its own team
    EXPECT_EQ(foe->AllEnemies.size(), 2u);  // A and B
}

TEST_F(ForcesFixture, InTheNavalBattleOnlyAircraftGoingForShipsAreEnemies) {
    MissionState::OperationUID = 4;
    AIForce* ship = Unit("AIG-{0}", 0, Unarmed(), {}, FORCE_KIND::Ground);
    AIForce* chaser = Unit("bot-1", 4, Unarmed());
    AIForce* bomber = Unit("bot-2", 4, Unarmed());
    AIForce* victimAircraft = Unit("bot-3", 0, Unarmed());
    // Its chosen enemy is an aircraft, so the ship must ignore it although it is on another team.
    chaser->CandidatedEnemy = victimAircraft;
    bomber->CandidatedEnemy = ship;
    ship->RefreshEnemyList();
    ASSERT_EQ(ship->AllEnemies.size(), 1u);
    EXPECT_EQ(ship->AllEnemies[0], bomber);
}

TEST(PilotIds, NumbersStayInTheirRange) {
    engine::SeedRandomGenerators(3);
    // Both start at the far end, so the first draw replaces them.
    int lo = PilotIds::MaxNumber, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        int n = PilotIds::RandomNumber();
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, 111111);
    EXPECT_LT(hi, 999999);
    const std::string id = PilotIds::AIAir();
    // Three letters and six digits; the range keeps every number at six digits, so no padding is
    // needed.
    ASSERT_EQ(id.size(), 9u);
    EXPECT_EQ(id.substr(0, 3), "AIA");
    EXPECT_EQ(PilotIds::AIGround().substr(0, 3), "AIG");
    EXPECT_EQ(PilotIds::AISupport().substr(0, 3), "AIS");
    EXPECT_EQ(PilotIds::Naval(), "AIG-{0}");
    EXPECT_TRUE(PilotIds::IsBotId("bot-17"));
    // The marker must open the id; merely containing it is not enough.
    EXPECT_FALSE(PilotIds::IsBotId("robot-17"));
}
