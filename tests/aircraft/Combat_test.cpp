// The player's lock and dogfight chase, and its weapons against the profile's stocks.
#include <gtest/gtest.h>

#include <memory>

#include "aircraft/PlayerWeapons.h"
#include "engine/scene/Time.h"
#include "aircraft/FlightFixture.h"
#include "forces/AIForce.h"
#include "forces/AbstractMissile.h"
#include "forces/CombatSounds.h"
#include "forces/Munitions.h"
#include "profile/GameClient.h"

using engine::Vec3;
using testsupport::FlightFixture;

namespace {
// Tests the player's target lock, the dogfight chase that builds on it, and the weapons that draw
// on the profile's ammunition. SetUp fills a small missile table and a fresh client, then resets
// the player so that its weapons start from them. Tests place enemies by angle and distance from
// the nose and advance time in steps of 0.02 s, or call a single step method directly to avoid
// movement. Shots are read from the counters in Munitions and CombatSounds, stock from the client.
// Those counters and the support hooks are static, so they are cleared between uses.
class CombatTest : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        GameManager::Client = std::make_unique<GameClient>(true);
        GameManager::Client->missiles_data.resize(GameClient::MissileCount);
        // Entry 0 is the gun, with 0.1 s between rounds, and entry 5 the guided missile used in
        // these tests. The table is filled before the player is reset below.
        CommonDB::Missiles.resize(17);
        CommonDB::Missiles[0].ReloadDur = 0.1f;
        CommonDB::Missiles[0].Damage = 5;
        CommonDB::Missiles[5].ReloadDur = 1;
        CommonDB::Missiles[5].Damage = 30;
        CommonDB::Missiles[5].Speed = 50;
        CommonDB::Missiles[5].Tracking = 30;
        Munitions::ResetStats();
        Munitions::Me()->ShowTracers = false;
        player->ResetFromDataBase(Data(0), {0, 300, -900});
        // Read after the reset, so the pointer is the one the player holds from then on.
        weapons = player->MyWeapons;
    }
    void TearDown() override {
        // The support hooks can hold lambdas that refer to a test's local variables, so they must
        // not outlive the test.
        PlayerWeapons::SpawnSupport = nullptr;
        PlayerWeapons::RemainingSupports = nullptr;
        GameManager::Client.reset();
        FlightFixture::TearDown();
    }
    void SetAmmo(int id, int n) { GameManager::Client->missiles_data[static_cast<std::size_t>(id)].Ammo = n; }
    int Ammo(int id) const { return GameManager::Client->missiles_data[static_cast<std::size_t>(id)].Ammo; }
    // An enemy aircraft at `degrees` right of the nose, `dist` ahead, flying the player's way.
    AIForce* Enemy(float degrees, float dist, FORCE_KIND kind = FORCE_KIND::Air) {
        engine::Transform* t = player->transform();
        const float r = engine::Mathf::Deg2Rad * degrees;
        // Polar to world: 0 degrees is dead ahead and 180 directly behind. At 10 degrees and 150 m
        // the enemy is 147.7 m ahead and 26 m to the right.
        const Vec3 at = t->Position() + t->Forward() * (dist * std::cos(r)) + t->Right() * (dist * std::sin(r));
        auto* go = engine::GameObject::Create("Enemy");
        go->transform()->SetPositionAndRotation(at, t->Rotation());
        auto* u = go->AddComponent<AIForce>();
        u->ResetFromDataBase(kind, std::make_shared<Pilot>("E", "AIA1", 1, PILOT::AI, AI_MODE::Patroling),
                             std::make_shared<InstrumentProps>(0, 100.f, -1, -1, -1, 0.f, 0.f, 1.f, 1.f, 1.f, -1.f,
                                                               -1.f, 30.f, 60.f, 0.f, 0.f, 0.5f));
        // Standing still, the enemy does not fly out of the angle and distance that the test asked
        // for.
        u->Speed = 0;
        mm->AddUnit(u, kind == FORCE_KIND::Air);
        return u;
    }
    PlayerWeapons* weapons = nullptr;
};
}  // namespace

TEST_F(CombatTest, TheLockCompletesAfterLockDurationAndTheChaseAfterDFCStartDuration) {
    AIForce* e = Enemy(0, 120);
    e->transform()->SetParent(player->transform(), true);  // it keeps its place ahead
    Steps(1);
    ASSERT_EQ(player->LockedEnemy.Get(), e);
    // 24 steps, 0.48 s, leave the lock just short; the next three bring it to 0.54 s and it is
    // complete. The chase has hardly begun by then.
    Steps(23);
    EXPECT_LT(player->LockPercent, 1.f);
    Steps(3);
    EXPECT_FLOAT_EQ(player->LockPercent, 1.f);
    EXPECT_GE(e->LockTimePassed, CommonDB::LockDuration);
    EXPECT_LT(player->DFCPercent, 0.1f);
    Steps(90);  // 2.34 s of lock: the chase is not yet full
    EXPECT_GT(player->DFCPercent, 0.8f);
    EXPECT_LT(player->DFCPercent, 1.f);
    // 127 steps, 2.54 s in all, complete the chase. Together with the check at 2.34 s this pins
    // its length from both sides.
    Steps(10);
    EXPECT_FLOAT_EQ(player->DFCPercent, 1.f);
    EXPECT_GE(player->DFCSpeedMltplyr, 0.2f);
    EXPECT_LE(player->DFCSpeedMltplyr, 2.f);
}

TEST_F(CombatTest, TheLockConeIsFifteenDegreesToFindAndTwentyToKeep) {
    struct Case {
        float findAt, moveTo;
        bool found, kept;
    };
    // 10 degrees is found; moved to 18 it is kept, inside 20, and moved to 21 it is lost. 16 is
    // never found although it would be kept, so the lock cannot flicker at the edge of the cone.
    for (const Case c : {Case{10, 18, true, true}, Case{10, 21, true, false}, Case{16, 16, false, false}}) {
        SCOPED_TRACE(c.moveTo);
        player->ResetFromDataBase(Data(0), {0, 300, -900});
        player->LockPercent = 0;
        AIForce* e = Enemy(c.findAt, 150);
        // Null means there is no current target, so the narrow search cone applies. Passing the
        // present target, as below, tests the wider cone for keeping it.
        player->FindTarget_Step(nullptr);
        EXPECT_EQ(player->LockedEnemy.Get() == e, c.found);
        engine::GameObject::Destroy(e->gameObject());
        // A frame of zero length carries out the destruction without moving anything, so the old
        // enemy cannot be found in place of the next one.
        Frames(1, 0);
        if (!c.found) continue;
        AIForce* moved = Enemy(c.moveTo, 150);
        player->LockedEnemy = moved;
        player->FindTarget_Step(moved);
        EXPECT_EQ(player->LockedEnemy.Get() == moved, c.kept);
        engine::GameObject::Destroy(moved->gameObject());
        Frames(1, 0);
    }
}

TEST_F(CombatTest, ALockedEnemyThatDiesIsNoneAtOnce) {
    AIForce* e = Enemy(0, 120);
    Steps(30);
    ASSERT_EQ(player->LockedEnemy.Get(), e);
    e->Kill(nullptr, nullptr, -1);
    // The dead unit is still passed in as the current target. It must be dropped in this very step
    // and its lock time cleared, or a new lock could start part way.
    player->FindTarget_Step(e);
    EXPECT_FALSE(player->LockedEnemy);
    EXPECT_EQ(e->LockTimePassed, 0.f);
}

TEST_F(CombatTest, APrimaryMissileFliesGuidedOnlyAfterACompleteLock) {
    SetAmmo(5, 3);
    AIForce* e = Enemy(0, 300);
    player->LockedEnemy = e;
    // The first launch happens with the lock begun but not complete, the second with it complete.
    // Both cost a round, so 3 becomes 1, but only the second missile has a goal.
    e->LockTimePassed = 0.2f;  // locking
    weapons->LaunchPrimMissile(5);
    e->LockTimePassed = CommonDB::LockDuration;
    weapons->LaunchPrimMissile(5);
    const auto live = Munitions::Existing()->LiveMissiles();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_FALSE(live[0]->GoalBody);
    EXPECT_EQ(live[1]->GoalBody.Get(), e);
    EXPECT_EQ(Ammo(5), 1);
}

TEST_F(CombatTest, TheSalvoLaunchesOnlyWhileTheStockIsAboveZero) {
    struct Case {
        int stock, launched, left;
    };
    // A salvo is at most four missiles: a stock of 10 launches 4 and keeps 6, a stock of 2
    // launches 2 and stops. Each delayed launch has to look at the stock again, or 2 would end at
    // -2.
    for (const Case c : {Case{2, 2, 0}, Case{10, 4, 6}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.stock);
        SharedPlayerData d = Data(0);
        d.slot3 = 5;
        player->ResetFromDataBase(d, {0, 300, -900});
        // Set after the reset, so that the salvo starts from exactly this stock.
        SetAmmo(5, c.stock);
        Munitions::ResetStats();
        weapons->LaunchSecMissile(5);
        Steps(70);  // 1.4 s: every delayed launch has run
        EXPECT_EQ(Munitions::Stats["salvo"].shots, c.launched);
        EXPECT_EQ(Ammo(5), c.left);
        EXPECT_GE(Ammo(5), 0);
    }
}

TEST_F(CombatTest, ASupportCallCostsAUnitOnlyWhenAnAircraftWasPlaced) {
    SetAmmo(PlayerWeapons::SupportStock, 2);
    bool placed = false;
    // The hook holds placed by reference, so changing the variable later changes its answer
    // without installing it again.
    PlayerWeapons::SpawnSupport = [&](int, int, int, int) { return placed; };
    PlayerWeapons::RemainingSupports = [] { return 0; };
    // A full timer rules out the waiting time as the reason for a refusal. It is filled again
    // before each call for the same reason.
    weapons->SupportTimer = weapons->SupportInterval;
    weapons->CallSupport();
    EXPECT_EQ(Ammo(PlayerWeapons::SupportStock), 2);
    placed = true;
    weapons->SupportTimer = weapons->SupportInterval;
    weapons->CallSupport();
    EXPECT_EQ(Ammo(PlayerWeapons::SupportStock), 1);
    PlayerWeapons::RemainingSupports = [] { return 3; };  // too many remain: refused
    weapons->SupportTimer = weapons->SupportInterval;
    weapons->CallSupport();
    EXPECT_EQ(Ammo(PlayerWeapons::SupportStock), 1);
}

TEST_F(CombatTest, HoldingTheGunFiresEverySixthStepAndSpendsOneRoundPerShot) {
    SetAmmo(0, 100);
    InputControls::TurretButtonDown = true;
    // 60 steps at one shot per six give 10 shots, which leaves 90 of the 100 rounds.
    Steps(60);  // 1.2 s
    InputControls::TurretButtonDown = false;
    // The timer resets to 0 and five 0.02 s steps fall just short of 0.1 s in floats.
    EXPECT_EQ(Munitions::Stats["gun"].shots, 10);
    EXPECT_EQ(Ammo(0), 90);
    // With no rounds left the trigger must neither count a shot, light the muzzle flash nor take
    // the stock below zero.
    SetAmmo(0, 0);
    InputControls::TurretButtonDown = true;
    Steps(12);
    EXPECT_EQ(Munitions::Stats["gun"].shots, 10);
    EXPECT_FALSE(weapons->MuzzleFlash);
    EXPECT_EQ(Ammo(0), 0);
}

TEST_F(CombatTest, FlaresMakeEveryMissileAimedAtThePlayerLoseIt) {
    SetAmmo(PlayerWeapons::FlareStock, 1);
    AIForce* e = Enemy(0, 400);
    for (int i = 0; i < 3; ++i) {
        AbstractMissile* m = Munitions::Me()->SpawnMissile(e->transform()->Position(), e->transform()->Rotation());
        m->FireMissile(e->MyPilot, e, 0, player, e, 5, 1, 1);
    }
    ASSERT_EQ(Munitions::Existing()->IncomingTo(player).size(), 3u);
    // One flare is spent, and the three missiles lose the player together, not one missile per
    // flare.
    weapons->LaunchFlare();
    EXPECT_TRUE(Munitions::Existing()->IncomingTo(player).empty());
    EXPECT_EQ(Ammo(PlayerWeapons::FlareStock), 0);
}

TEST_F(CombatTest, TheAntiDFCStartsOnlyAgainstAnEnemyOnTheTail) {
    player->DoAntiDFC();
    EXPECT_EQ(player->AntiDFC, 0);
    // 40 m directly behind. EnemyLocked is the enemy that has locked the player, and LockedEnemy
    // the one the player has locked; the manoeuvre needs the first and leaves the second empty.
    AIForce* e = Enemy(180, 40);
    player->EnemyLocked = e;
    player->DoAntiDFC();
    EXPECT_EQ(player->AntiDFC, 1);
    EXPECT_FALSE(player->LockedEnemy);
}

// The cockpit's tones: one lock tone per new lock, the chase marker's beep when the chase is full, the
// alarm for each missile aimed at the player, and a gun sound per round the player fires.
TEST_F(CombatTest, TheCockpitTonesFollowTheLockTheChaseTheAlarmAndTheGun) {
    // The counts are static and would otherwise include sounds from earlier tests.
    CombatSounds::Reset();
    AIForce* e = Enemy(0, 120);
    e->transform()->SetParent(player->transform(), true);
    Steps(1);
    EXPECT_EQ(CombatSounds::Played["lock_tone"], 1);
    // 127 steps with the first one, as in the lock test above. The lock tone must still stand at
    // 1, so it marks the start of a lock and does not repeat while the lock holds.
    Steps(26 + 100);  // the lock, then the chase builds to full
    ASSERT_FLOAT_EQ(player->DFCPercent, 1.f);
    EXPECT_EQ(CombatSounds::Played["lock_tone"], 1);
    EXPECT_EQ(CombatSounds::Played["dfc_beep2"], 1);
    EXPECT_EQ(CombatSounds::Played["dfc_beep1"], 0);
    e->Kill(nullptr, nullptr, -1);  // the lock goes at once, the chase falls back
    // The chase falls back over these 0.6 s, and dfc_beep1 sounds once on the way down.
    Steps(30);
    EXPECT_EQ(CombatSounds::Played["dfc_beep1"], 1);

    AIForce* shooter = Enemy(0, 400);
    for (int i = 0; i < 2; ++i) {
        AbstractMissile* m = Munitions::Me()->SpawnMissile(shooter->transform()->Position(),
                                                           shooter->transform()->Rotation());
        m->FireMissile(shooter->MyPilot, shooter, 0, player, shooter, 5, 1, 1);
    }
    EXPECT_EQ(CombatSounds::Played["alarm"], 2);

    SetAmmo(0, 100);
    InputControls::TurretButtonDown = true;
    Steps(60);
    InputControls::TurretButtonDown = false;
    // Sounds are compared with shots and not with a fixed number, so this still holds if the rate
    // of fire changes. The next check makes sure that the two are not both zero.
    EXPECT_EQ(CombatSounds::Played["gun"], Munitions::Stats["gun"].shots);
    EXPECT_GT(CombatSounds::Played["gun"], 0);
}
