// Deaths of units as the mission counts them: the death report, the tallies
// by side and kind, and the score of the player's damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "missions/MissionFixture.h"

using testsupport::MissionFixture;

TEST_F(MissionFixture, KillAppliesOneMoreThanTheMaximumAndReportsOnce) {
    AIForce* killer = Unit("AIA1", 0, Unarmed());
    AIForce* victim = Unit("AIA2", 1, Unarmed(100));
    victim->Kill(killer->MyPilot, killer, 7);
    EXPECT_TRUE(victim->IsDead);
    EXPECT_FLOAT_EQ(victim->Hitpoint, -1.f);
    ASSERT_EQ(MissionManager::DeathReports.size(), 1u);
    const auto& r = MissionManager::DeathReports[0];
    EXPECT_EQ(r.killedId, "AIA2");
    EXPECT_EQ(r.killerName, "NameAIA1");
    EXPECT_EQ(r.missileIndex, 7);
    EXPECT_EQ(MissionManager::EnemyKilled, 1);
    EXPECT_EQ(MissionManager::EnemyFighterKilled, 1);

    // A second lethal hit lowers the hit points further but reports nothing.
    victim->ApplyDamage(killer->MyPilot, killer, 50, 7);
    EXPECT_FLOAT_EQ(victim->Hitpoint, -51.f);
    EXPECT_EQ(MissionManager::DeathReports.size(), 1u);
    EXPECT_EQ(MissionManager::EnemyKilled, 1);
}

TEST_F(MissionFixture, DamageBelowTheHitPointsLeavesTheUnitAlive) {
    AIForce* u = Unit("AIA1", 1, Unarmed(100));
    u->ApplyDamage(nullptr, nullptr, 99.5f, -1);
    EXPECT_FALSE(u->IsDead);
    u->ApplyDamage(nullptr, nullptr, 0.5f, -1);  // exactly zero is death
    EXPECT_TRUE(u->IsDead);
    ASSERT_EQ(MissionManager::DeathReports.size(), 1u);
    EXPECT_EQ(MissionManager::DeathReports[0].killerId, "");
    EXPECT_EQ(MissionManager::DeathReports[0].missileIndex, -1);  // no killer, no weapon icon
}

TEST_F(MissionFixture, AlliesAndGroundUnitsAreCountedApart) {
    AIForce* ally = Unit("AIS1", 0, Unarmed());
    AIForce* ground = Unit("AIG1", 1, Unarmed(), {}, FORCE_KIND::Ground);
    ally->Kill(nullptr, nullptr, -1);
    ground->Kill(nullptr, nullptr, -1);
    EXPECT_EQ(MissionManager::AllyKilled, 1);
    EXPECT_EQ(MissionManager::AllyFighterKilled, 1);
    EXPECT_EQ(MissionManager::EnemyKilled, 1);
    EXPECT_EQ(MissionManager::EnemyFighterKilled, 0);
}

TEST_F(MissionFixture, DamageByThePlayerScores) {
    AIForce* player = PlayerUnit();
    AIForce* enemy = Unit("AIA1", 1, Unarmed(100));
    enemy->ApplyDamage(player->MyPilot, player, 12.2f, 0);
    EXPECT_EQ(MissionManager::MissionScore, 13);  // ceil(1 × 12.2)
    AIForce* other = Unit("AIA2", 1, Unarmed(100));
    enemy->ApplyDamage(other->MyPilot, other, 5, 0);
    EXPECT_EQ(MissionManager::MissionScore, 13);
}
