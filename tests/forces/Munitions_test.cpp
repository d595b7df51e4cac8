// Missiles and gun rounds: steering bounds, the check cadence, proximity hits,
// decoys, round contacts and what the AI's shots really do.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "forces/AbstractMissile.h"
#include "forces/ForcesFixture.h"
#include "forces/Munitions.h"

using engine::QuatUtil;
using engine::Vec3;
using engine::VecUtil;
using testsupport::ForcesFixture;
using testsupport::SteppingUnit;

namespace {
// Fires missiles and gun rounds through the shared Munitions object, steps time and reads back
// hitpoints, live counts and tallies. SetUp installs a two-entry weapon table and clears the
// static tallies, so the exact counts asserted below start from nothing. Fire launches a missile
// directly, without the AI's weapon decision, while the later tests go through the units' own
// launch and gun code. Timing is counted in fixed steps of 0.02 s, so step counts translate
// straight into seconds.
class MunitionsTest : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        CommonDB::FighterSpeedMltplyr = 1;
        MissileData gun, missile;
        gun.Damage = 10;
        missile.Damage = 40;
        missile.Speed = 50;
        missile.Tracking = 30;  // 60 degrees per second at full rate
        // Order matters: the gun is entry 0 and the missile entry 1, the index used as MissileID
        // by the launching units below.
        CommonDB::Missiles = {gun, missile};
        Munitions::ResetStats();
        mun = Munitions::Me();
        mun->ShowTracers = false;
    }
    // Launches missile entry 1 with its nose along forward. The dfc value shortens the climb to
    // full turn rate, as the first test measures.
    AbstractMissile* Fire(Instrument* sender, Instrument* target, Vec3 at, Vec3 forward, float dfc = 1) {
        AbstractMissile* m = mun->SpawnMissile(at, QuatUtil::LookRotation(forward));
        m->FireMissile(sender->MyPilot, sender, 20.f, target, sender, 1, 1.f, dfc);
        return m;
    }
    // Waits on the step counter instead of counting frames, so a frame in which no fixed step ran
    // is made up for by another one.
    void Steps(int n) {
        const auto target = engine::Time::FixedStepCount() + static_cast<std::uint64_t>(n);
        while (engine::Time::FixedStepCount() < target) Frames(1, 0.02);
    }
    Munitions* mun = nullptr;
};
}  // namespace

TEST_F(MunitionsTest, TheTurnRateIsZeroInTheDropAndRampsToFullOverForwardDuration) {
    struct Case {
        float dfc;
        float fullAfter;  // seconds after motor start
    };
    // The ramp time falls linearly with dfc, as 1 - 0.9 * dfc: 0 gives 1 s, 0.5 gives 0.55 s and 1
    // gives 0.1 s.
    for (const Case c : {Case{0.f, 1.f}, Case{1.f, 0.1f}, Case{0.5f, 0.55f}}) {
        SCOPED_TRACE(c.dfc);
        // The ids carry the case value because units of earlier passes are not removed.
        auto* shooter = Unit("S" + std::to_string(c.dfc), 0, Unarmed(), {0, 0, 0});
        auto* target = Unit("T" + std::to_string(c.dfc), 1, Unarmed(), {500, 0, 0});  // 90 degrees to the right
        AbstractMissile* m = Fire(shooter, target, {0, 0, 0}, {0, 0, 1}, c.dfc);
        const double launch = engine::Time::Now();
        EXPECT_EQ(m->TurnRate(launch + 0.5), 0.f);  // unpowered
        Steps(45);                                  // 0.9 s: still dropping, nose unchanged
        EXPECT_LT(VecUtil::Angle(m->transform()->Forward(), {0, 0, 1}), 1e-3f);
        // This brings the flight to 1.1 s, so the motor has to start before then; OnlineTime is
        // read only once IsOnline holds.
        Steps(10);
        ASSERT_TRUE(m->IsOnline);
        const double on = m->OnlineTime;
        // Tracking 30 gives a full rate of 60 degrees per second, so halfway up the ramp about 30
        // is expected.
        EXPECT_NEAR(m->TurnRate(on + c.fullAfter * 0.5), 0.5f * m->SatDirection, 0.5f);
        EXPECT_FLOAT_EQ(m->TurnRate(on + c.fullAfter + 0.01), m->SatDirection);
        // Each step turns by at most the rate of that moment (wobble included in the bound's slack).
        for (int i = 0; i < 30; ++i) {
            const Vec3 before = m->transform()->Forward();
            // The rate is taken at the end of the coming step because it grows along the ramp,
            // which makes it an upper bound. At full rate that is 60 * 0.02 = 1.2 degrees.
            const float bound = m->TurnRate(engine::Time::Now() + 0.02) * 0.02f;
            Steps(1);
            if (m->Spent) break;
            EXPECT_LE(VecUtil::Angle(before, m->transform()->Forward()), bound + 0.05f);
        }
        // Ended by hand so that the next case does not start with this missile still in flight.
        m->DestroyMissile();
    }
}

TEST_F(MunitionsTest, AProximityHitDamagesOnceCreditsTheSenderAndEndsTheMissile) {
    auto* shooter = Unit("AIS1", 0, Unarmed(), {0, 0, -60});
    auto* target = Unit("AIA1", 1, Unarmed(100), {0, 0, 0});
    AbstractMissile* m = Fire(shooter, target, {0, 0, -60}, {0, 0, 1});
    ASSERT_EQ(mun->IncomingTo(target).size(), 1u);
    // From here on the shooter pointer must not be used; the missile has to get by on the pilot it
    // holds.
    engine::GameObject::Destroy(shooter->gameObject());  // the sender dies meanwhile
    // 150 steps are 3 s, which has to cover about a second of drop and the 60 units to the target.
    Steps(150);
    EXPECT_TRUE(m->Spent);
    // One hit leaves 100 - 40 = 60; a second one would leave 20.
    EXPECT_FLOAT_EQ(target->Hitpoint, 60.f);
    EXPECT_EQ(Munitions::Stats["missile"].hits, 1);
    EXPECT_TRUE(mun->IncomingTo(target).empty());
    EXPECT_EQ(mun->LiveMissileCount(), 0);
    m->DestroyMissile();  // a second destroy does nothing
    EXPECT_EQ(mun->LiveMissileCount(), 0);
    // The kill credit would go to the pilot, whose unit is gone.
    target->ApplyDamage(m->SenderPilot, nullptr, 100, 1);
    // The 100 damage exceeds the 60 hitpoints left, so this one blow kills and files exactly one
    // report.
    ASSERT_EQ(MissionRoster::DeathReports.size(), 1u);
    EXPECT_EQ(MissionRoster::DeathReports[0].killerId, "AIS1");
}

TEST_F(MunitionsTest, AnOvershotMissileLosesItsTargetForGood) {
    auto* shooter = Unit("AIS1", 0, Unarmed(), {0, 0, 0});
    auto* target = Unit("AIA1", 1, Unarmed(), {0, 0, -200});  // behind the missile
    AbstractMissile* m = Fire(shooter, target, {0, 0, 0}, {0, 0, 1});
    // 70 steps are 1.4 s, a little past motor start, so the target behind the nose must have been
    // given up by then.
    Steps(70);
    EXPECT_FALSE(m->GoalBody);
    // The incoming list has to follow GoalBody: a missile that let go no longer counts against the
    // unit.
    EXPECT_TRUE(mun->IncomingTo(target).empty());
    EXPECT_FLOAT_EQ(target->Hitpoint, 100.f);
}

TEST_F(MunitionsTest, DecoysTakeOnlyTheMissilesAimedAtTheUnitAndWithinReach) {
    auto* shooter = Unit("AIS1", 0, Unarmed(), {0, 0, -1000});
    auto* a = Unit("AIA1", 1, Unarmed(), {0, 0, 0});
    auto* b = Unit("AIA2", 1, Unarmed(), {300, 0, 0});
    AbstractMissile* nearA = Fire(shooter, a, {0, 0, -50}, {0, 0, 1});
    AbstractMissile* farA = Fire(shooter, a, {0, 0, -400}, {0, 0, 1});
    AbstractMissile* atB = Fire(shooter, b, {300, 0, -50}, {0, 0, 1});
    ASSERT_EQ(mun->LiveMissiles().size(), 3u);
    EXPECT_EQ(mun->LiveMissiles()[0], nearA);  // creation order
    // The reach is about 70.7 units. No step has run since the launches, so nearA is exactly 50
    // away and farA 400.
    EXPECT_EQ(mun->DecoyMissilesAimedAt(a, std::sqrt(5000.f)), 1);
    EXPECT_FALSE(nearA->GoalBody);
    EXPECT_EQ(farA->GoalBody.Get(), a);
    EXPECT_EQ(atB->GoalBody.Get(), b);
    // Only farA is left to count, as nearA has already lost its goal. With no reach limit, atB is
    // spared purely because it is aimed at b.
    EXPECT_EQ(mun->DecoyMissilesAimedAt(a), 1);  // no reach limit: the far one too
    EXPECT_TRUE(mun->IncomingTo(a).empty());
    EXPECT_EQ(mun->IncomingTo(b).size(), 1u);
}

TEST_F(MunitionsTest, RoundsHitEnemiesOnlyAndASpentRoundHitsNothingMore) {
    auto* shooter = Unit("AIS1", 0, Unarmed(), {0, 0, 0});
    // Stands in the line of fire, so the round has to pass through it to reach the enemies.
    auto* ally = Unit("AIS2", 0, Unarmed(), {0, 0, 60});
    auto* enemy1 = Unit("AIA1", 1, Unarmed(), {0, 0, 120});
    auto* enemy2 = Unit("AIA2", 1, Unarmed(), {0, 0, 121});  // overlapping the first
    TurretBullet b;
    b.SenderPilot = shooter->MyPilot;
    b.SenderInstrument = shooter;
    b.TurretId = 0;
    b.Damage = 10;
    b.Position = {0, 0, 10};
    mun->FireBullet(b);
    Steps(30);
    EXPECT_FLOAT_EQ(ally->Hitpoint, 100.f);
    // The sum is checked because either of the overlapping pair may be struck: 200 - 10 = 190,
    // whereas hitting both would give 180.
    EXPECT_FLOAT_EQ(enemy1->Hitpoint + enemy2->Hitpoint, 190.f);  // one of them, once
    EXPECT_EQ(mun->LiveBulletCount(), 0);
    EXPECT_EQ(Munitions::Stats["gun"].shots, 1);
    EXPECT_EQ(Munitions::Stats["gun"].hits, 1);
}

TEST_F(MunitionsTest, TheAIGunAndMissileFireRealMunitionsThatHurt) {
    auto* gunner = Unit<SteppingUnit>("AIA1", 1, Gunner(10, 1.f), {0, 0, 0});
    // 1000 hitpoints keep the target alive through the burst, since the launcher needs it
    // afterwards.
    auto* target = Unit("AIS1", 0, Unarmed(1000), {0, 0, 150});
    // 60 steps are 1.2 s, long enough for one whole burst of five but too short for a second.
    Steps(60);
    EXPECT_EQ(gunner->ShotCount, 5);
    EXPECT_EQ(Munitions::Stats["gun"].shots, 5);
    EXPECT_LT(target->Hitpoint, 1000.f);

    auto props = Unarmed();
    props->MissileID = 1;
    props->HasMissile = true;
    auto* launcher = Unit("AIA2", 1, props, {0, 50, -200});
    launcher->LaunchPrimMissile(target);
    EXPECT_EQ(mun->LiveMissileCount(), 1);
    EXPECT_EQ(mun->IncomingTo(target).size(), 1u);
    launcher->LaunchPrimMissile(launcher);  // a look along a zero vector keeps the rotation
    // Covers both launches; normalising a zero vector would show up here as NaN.
    for (AbstractMissile* m : mun->LiveMissiles()) {
        const engine::Quat q = m->transform()->Rotation();
        EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
    }
}

TEST_F(MunitionsTest, ACheckSettingBelowOneIsClampedAtLoad) {
    // The old object must be gone, and a frame passed, before Me() can build a new one; mun is not
    // to be used after this.
    engine::GameObject::Destroy(mun->gameObject());
    Frames(1);
    // Set before Me() runs, because the setting is read and clamped when the new object loads.
    gm->MissileCheckPerFixedUpdate = 0;
    Munitions* fresh = Munitions::Me();
    EXPECT_EQ(fresh->MissileCheckPerFixedUpdate, 1);
}

// The report tallies shots and hits per kind of firing unit, and what was aimed at and struck the player; a
// pooled copy that last flew as a salvo counts as the AI's missile when the AI fires it.
TEST_F(MunitionsTest, ShotsAndHitsAreTalliedByTheFiringUnitAndAtThePlayer) {
    // The name in this entry is the key under which the ground unit's shots are tallied.
    CommonDB::GroundUnits = {GroundUnitData{0, "SAM Site", 0, 0}};
    AIForce* player = PlayerUnit(0);
    auto props = Unarmed(1000);
    props->MissileID = 1;
    props->HasMissile = true;
    AIForce* air = Unit("AIA1", 1, props, {0, 0, -200});
    AIForce* site = Unit("AIG1", 1, props, {0, 0, 200}, FORCE_KIND::Ground);
    AIForce* ally = Unit("AIS1", 0, Unarmed(1000), {0, 0, 450});

    AbstractMissile* salvo = mun->SpawnMissile({0, 0, -180}, QuatUtil::LookRotation(Vec3(0, 0, -1)));
    salvo->Kind = "salvo";
    salvo->FireMissile(player->MyPilot, player, 20.f, air, player, 1, 1.f, 1.f);
    // Ended before any step runs, so the salvo counts one shot and no hit although it started 20
    // units from its target.
    salvo->DestroyMissile();
    Frames(700);  // 11 s: the spent copy is back in the pool
    air->LaunchPrimMissile(player);
    site->LaunchPrimMissile(ally);
    Steps(300);

    struct Case {
        const char* unit;
        const char* weapon;
        int shots, hits;
    };
    // The last case proves the reused copy no longer carries the salvo kind.
    for (const Case& c : {Case{"player", "salvo", 1, 0}, Case{"aircraft", "missile", 1, 1},
                          Case{"SAM Site", "missile", 1, 1}, Case{"aircraft", "salvo", 0, 0}}) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.weapon);
        const auto& w = Munitions::ByUnit[c.unit];
        const auto it = w.find(c.weapon);
        // A weapon the unit never fired has no entry, which counts as zero.
        EXPECT_EQ(it == w.end() ? 0 : it->second.shots, c.shots);
        EXPECT_EQ(it == w.end() ? 0 : it->second.hits, c.hits);
    }
    // One of the two missiles only: the site's was aimed at the ally.
    EXPECT_EQ(Munitions::AtPlayer["missile"].shots, 1);
    EXPECT_EQ(Munitions::AtPlayer["missile"].hits, 1);
    EXPECT_LT(player->Hitpoint, 100.f);
    EXPECT_LT(ally->Hitpoint, 1000.f);
    // Adds up both firing units; the salvo is kept under its own key, otherwise this would be 3.
    EXPECT_EQ(Munitions::Stats["missile"].shots, 2);
}
