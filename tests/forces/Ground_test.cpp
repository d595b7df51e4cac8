// Ground and naval units: the damage stages, the wreck (hit volume off,
// collapse or sink, removal), and their weapons at aircraft in reach.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ForcesFixture.h"
#include "engine/scene/Time.h"
#include "forces/AIGroundForce.h"
#include "forces/AIGroundSkin.h"
#include "forces/Munitions.h"
#include "forces/SceneValues.h"
#include "forces/TurretDrive.h"
#include "engine/scene/MathUtil.h"

using testsupport::ForcesFixture;

namespace {
// Builds ground units by hand, from database row to skin and turret, so that a test can leave out
// single parts. The base fixture resets the database, so the rows are set after its SetUp.
class GroundFixture : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        // Row 0 wears skin 1 (index 0 stays empty, as a unit template may leave it).
        CommonDB::GroundUnits = {GroundUnitData{0, "Site", 0, 1}, GroundUnitData{1, "Frigate", 1, 2}};
    }
    // Plain pointers that own nothing. Both dangle once the wreck is removed, so a test that waits
    // that long has to hold a Handle instead.
    struct Rig {
        AIGroundForce* unit = nullptr;
        AIGroundSkin* skin = nullptr;
    };
    // A ground unit with a skin of all the optional objects (or of none).
    Rig Ground(int uid, int team, engine::Vec3 pos, bool withEffects = true, bool naval = false, float hp = 100,
               int turret = -1, const TurretLimits* mount = nullptr, int missile = -1) {
        auto* go = engine::GameObject::Create("Ground");
        go->transform()->SetPosition(pos);
        auto* u = go->AddComponent<AIGroundForce>();
        auto* skinGo = engine::GameObject::Create("Skin");
        // With false the skin keeps its local pose under the new parent, so it sits at the unit's
        // position with a local height of 0, which the wreck test relies on.
        skinGo->transform()->SetParent(go->transform(), false);
        auto* s = skinGo->AddComponent<AIGroundSkin>();
        s->Naval = naval;
        s->DeathDrop = naval ? 10.f : 1.f;
        // The collapse ends after 2 s and the object goes after 3 s. The wreck test looks at 2.3 s
        // and 3.3 s, so these values and those times have to change together.
        s->DeathDuration = 2.f;
        s->DestroyAfterDead = 3.f;
        if (withEffects) {
            auto child = [&](const char* name) {
                engine::GameObject* c = engine::GameObject::Create(name);
                c->transform()->SetParent(skinGo->transform(), false);
                return c;
            };
            s->EffHalfLife = child("Half");
            s->EffMoreLife = child("More");
            s->EffDeadLife = child("Dead");
            s->WaterLine = child("Wave");
            s->objNight = child("Night");
        }
        // Without a mount the skin keeps its own default turret values and gets no turret object.
        if (mount) {
            engine::GameObject* t = engine::GameObject::Create("Turret");
            t->transform()->SetParent(skinGo->transform(), false);
            // The launcher test subtracts this height of 2 m when it works out the expected aim.
            t->transform()->SetLocalPosition({0, 2, 0});
            s->TurretYawArc = mount->YawArc;
            s->TurretMinPitch = mount->MinPitch;
            s->TurretMaxPitch = mount->MaxPitch;
            s->TurretYawRate = mount->YawRate;
            s->TurretPitchRate = mount->PitchRate;
        }
        const int skin = AIGroundForce::SkinOf(uid);
        // Room for the indices 0 to 2, which covers both rows of SetUp. A row with skin 7 falls
        // outside and leaves the unit without a look.
        u->Skins.resize(3);
        // A row whose skin index is beyond the unit's skins keeps no look.
        if (skin >= 0 && skin < static_cast<int>(u->Skins.size())) u->Skins[static_cast<std::size_t>(skin)] = s;
        // For the turret and the missile, -1 means that the unit has none; a value from 0 up picks
        // one.
        auto props = std::make_shared<InstrumentProps>(uid, hp, turret, missile, -1, 0.f, 20.f, 1.f, 60.f, -1.f, -1.f,
                                                       -1.f, 90.f, 90.f, 500.f, 800.f, 0.5f);
        u->ResetFromDataBase(std::make_shared<Pilot>("G", "AIG" + std::to_string(uid), team, PILOT::AI, AI_MODE::None),
                             props);
        // The false lists it as a ground unit, the counterpart of what the base fixture passes for
        // aircraft.
        mm->AddUnit(u, false);
        return {u, s};
    }
};
}  // namespace

// Units start with 100 points, so the hits read as percentages. 35.5 leaves 64.5 and shows the
// first stage, 40 + 26 leaves 34 and shows the second as well, and 60 + 41 takes more than there
// is and kills. One hit of 70 has to switch on both stages, not just the last one reached.
TEST_F(GroundFixture, DamageStagesFollowTheHitPoints) {
    struct Case {
        const char* name;
        std::vector<float> hits;
        bool half, more, dead;
    };
    const Case cases[] = {
        {"a scratch", {30}, false, false, false},
        {"just below 65 %", {35.5f}, true, false, false},
        {"one hit from full to 30 % shows both", {70}, true, true, false},
        {"two hits reach 35 %", {40, 26}, true, true, false},
        {"killed", {60, 41}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig g = Ground(0, 1, {});
        EXPECT_TRUE(g.skin->WaterLine->ActiveSelf());
        // Checked before the first hit, so that an effect found on afterwards must come from the
        // damage.
        EXPECT_FALSE(g.skin->EffHalfLife->ActiveSelf());
        for (float d : c.hits) g.unit->ApplyDamage(nullptr, nullptr, d, -1);
        EXPECT_EQ(g.skin->EffHalfLife->ActiveSelf(), c.half);
        EXPECT_EQ(g.skin->EffMoreLife->ActiveSelf(), c.more);
        EXPECT_EQ(g.unit->IsDead, c.dead);
        EXPECT_EQ(g.skin->EffDeadLife->ActiveSelf(), c.dead);
        EXPECT_EQ(g.skin->WaterLine->ActiveSelf(), !c.dead);
        EXPECT_EQ(g.skin->HitVolumeOn(), !c.dead);
    }
    // Stages are never switched back off.
    Rig g = Ground(0, 1, {});
    g.unit->ApplyDamage(nullptr, nullptr, 70, -1);
    // Health goes back to full by hand, then a hit of 1 leaves 99. That is far above both limits,
    // yet the effect of the earlier 30 % has to stay on.
    g.unit->Hitpoint = 100;
    g.unit->ApplyDamage(nullptr, nullptr, 1, -1);
    EXPECT_TRUE(g.skin->EffMoreLife->ActiveSelf());
}

TEST_F(GroundFixture, ASkinWithoutEffectsAndAUnitWithoutSkinStillDie) {
    // The five effect pointers stay null here. The hit of 50 crosses the first stage and the kill
    // reaches the last, so both have to cope with missing objects.
    Rig bare = Ground(0, 1, {}, false);
    bare.unit->ApplyDamage(nullptr, nullptr, 50, -1);
    bare.unit->Kill(nullptr, nullptr, -1);
    EXPECT_TRUE(bare.unit->IsDead);
    // A row whose skin index has no entry: no look, same death.
    CommonDB::GroundUnits[0].Skin = 7;
    Rig none = Ground(0, 1, {}, false);
    EXPECT_EQ(none.unit->CurrentSkin(), nullptr);
    none.unit->Kill(nullptr, nullptr, -1);
    EXPECT_TRUE(none.unit->IsDead);
    // The list is static and is emptied by the base SetUp, so the two entries are the two deaths
    // of this test.
    EXPECT_EQ(MissionRoster::DeathReports.size(), 2u);
    EXPECT_FALSE(MissionRoster::DeathReports.back().killedIsAir);
}

TEST_F(GroundFixture, TheWreckCollapsesOrSinksAndIsRemoved) {
    struct Case {
        const char* name;
        int uid;
        bool naval;
    };
    // The uid picks the database row and with it the skin index, while the flag marks the skin
    // itself as naval.
    for (const Case c : {Case{"on land", 0, false}, Case{"at sea", 1, true}}) {
        SCOPED_TRACE(c.name);
        Rig g = Ground(c.uid, 1, {0, 0, 0}, true, c.naval);
        // Becomes null when the unit is destroyed; the raw pointer in the rig could not tell.
        const engine::Handle<AIGroundForce> handle(g.unit);
        Frames(10);
        EXPECT_FLOAT_EQ(g.skin->transform()->LocalPosition().y, 0.f);  // standing until it dies
        g.unit->Kill(nullptr, nullptr, -1);
        const double died = engine::Time::Now();
        while (engine::Time::Now() < died + 2.3) Frames(1);
        ASSERT_TRUE(handle.Get());
        // At 2.3 s the drop of 2 s is over but the removal at 3 s is still to come, so the full
        // depth can be measured: 1 m on land, 10 m at sea.
        EXPECT_NEAR(g.skin->transform()->LocalPosition().y, -g.skin->DeathDrop, 1e-3);
        // A collapse squashes the body; a ship goes under whole.
        EXPECT_EQ(g.skin->transform()->LocalScale().y < 0.9f, !c.naval);
        while (engine::Time::Now() < died + 3.3) Frames(1);
        EXPECT_FALSE(handle.Get());
    }
}

TEST_F(GroundFixture, ADeadUnitTakesNoMoreRounds) {
    CommonDB::FighterSpeedMltplyr = 1;
    CommonDB::Missiles.resize(1);
    CommonDB::Missiles[0].Damage = 5;
    Munitions* m = Munitions::Me();
    m->ShowTracers = false;
    Rig g = Ground(0, 1, {0, 0, 60});
    AIForce* shooter = Unit("AIS1", 0, Unarmed(), {0, 0, 0});
    // Makes a new round for each shot, since the round is moved into the manager. The 60 frames
    // give it time to reach the unit.
    auto fire = [&] {
        TurretBullet b;
        b.SenderPilot = shooter->MyPilot;
        b.SenderInstrument = shooter;
        b.Damage = 5;
        b.Speed = 0;
        b.Position = {0, 0, 10};
        m->FireBullet(std::move(b));
        Frames(60);
    };
    fire();
    const float afterHit = g.unit->Hitpoint;
    // Shows that a round fired this way does reach the living unit. Without this check the second
    // shot could simply miss and the test would still pass.
    EXPECT_LT(afterHit, 100.f);
    g.unit->Hitpoint = 1;
    g.unit->Kill(nullptr, nullptr, -1);
    // Takes whatever value the kill left behind, so the test does not depend on death setting the
    // points to a certain number.
    const float dead = g.unit->Hitpoint;
    fire();
    EXPECT_FLOAT_EQ(g.unit->Hitpoint, dead);
}

TEST_F(GroundFixture, GroundGunsFireAtEnemyAircraftInReach) {
    CommonDB::Missiles.resize(1);
    Munitions::Me()->ShowTracers = false;
    struct Case {
        const char* name;
        engine::Vec3 aircraft;
        int team;
        bool fires;
    };
    // The distances separate the reasons for not firing. The first aircraft is about 361 m away
    // and the second about 762 m, so range stops that one. The third is only about 316 m away, so
    // it is the arc that rules it out. The ally stands exactly where the first enemy does, which
    // leaves the team as the sole difference.
    const Case cases[] = {
        {"an enemy overhead in front", {0, 300, 200}, 0, true},
        {"an enemy beyond the gun's reach", {0, 300, 700}, 0, false},
        {"an enemy behind the wide arc", {0, 100, -300}, 0, false},
        {"an ally in front", {0, 300, 200}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig g = Ground(0, 1, {}, true, false, 100, 0);
        AIForce* air = Unit("AIA" + std::to_string(c.team), c.team, Unarmed(), c.aircraft);
        // The silent cases mean something only because the first one does fire within the same
        // number of frames.
        Frames(200);
        EXPECT_EQ(g.unit->ShotCount > 0, c.fires);
        if (c.fires) {
            EXPECT_EQ(g.unit->Requests.front().target.Get(), air);
        }
        // Both have to die before the next case: they stay in the shared roster for a while, where
        // a living gun could still shoot and a living aircraft could still be chosen.
        g.unit->Kill(nullptr, nullptr, -1);
        air->Kill(nullptr, nullptr, -1);
    }
}

// Positive checks a value in place: a usable one stays and gives true, any other is overwritten
// with the default and gives false. NaN fails both v > 0 and v <= 0, so the check has to ask for
// "greater than 0" and refuse the rest.
TEST_F(GroundFixture, SceneValuesAtOrBelowZeroTakeTheDefault) {
    struct Case {
        const char* name;
        float value;
        bool kept;
    };
    for (const Case c : {Case{"positive", 0.5f, true}, Case{"zero", 0.f, false}, Case{"negative", -2.f, false},
                         Case{"not a number", std::nanf(""), false}}) {
        SCOPED_TRACE(c.name);
        float v = c.value;
        EXPECT_EQ(scene_values::Positive(v, 3.f, "EvadeDuration"), c.kept);
        EXPECT_EQ(v, c.kept ? c.value : 3.f);
        // The first component is good in each case, so the result depends on the second: one bad
        // component is enough to refuse the pair.
        engine::Vec2 pair(1.f, c.value);
        EXPECT_EQ(scene_values::Positive(pair, {1.f, 1.f}, "adjSecCamEffect"), c.kept);
        // One bad entry replaces the whole list. Value and default both have two entries, so the
        // length is 2 either way.
        std::vector<float> durs{2.f, c.value};
        EXPECT_EQ(scene_values::Positive(durs, {2.5f, 3.f}, "AntiDFCAnimDurs"), c.kept);
        EXPECT_EQ(durs.size(), 2u);
    }
    std::vector<float> empty;
    EXPECT_FALSE(scene_values::Positive(empty, {2.5f}, "AntiDFCAnimDurs"));
    EXPECT_EQ(empty, std::vector<float>{2.5f});
    const engine::Curve fallback = engine::Curve::Linear(0, 0, 1, 1);
    // A curve needs keys that span some time. The first has no keys, the second starts and ends at
    // time 1, and the third runs from 0 to 2 with values of 0 throughout.
    engine::Curve none, point = engine::Curve::Constant(1, 1, 4), good = engine::Curve::Linear(0, 0, 2, 0);
    EXPECT_FALSE(scene_values::Positive(none, fallback, "curvEvade"));
    EXPECT_FALSE(scene_values::Positive(point, fallback, "curvEvade"));  // no time span
    EXPECT_EQ(point.Keys(), fallback.Keys());
    EXPECT_TRUE(scene_values::Positive(good, fallback, "curvEvade"));  // values may be 0: only time matters
}

namespace {
// An aircraft flying straight along its nose at its speed (what the test needs of the air AI).
class Straight : public AIForce {
public:
    // Replaces the unit's own step, so it neither steers nor shoots. At a speed of 100 it moves 2
    // m in each step of 0.02 s.
    void FixedStep() override {
        engine::Transform* t = transform();
        t->SetPosition(t->Position() + t->Forward() * (Speed * engine::Time::FixedDelta()));
    }
};
}  // namespace

TEST(TurretDrive, TurnsWithinItsArcsAndRates) {
    // In order: the yaw arc to either side, the lowest and highest pitch, then the yaw and pitch
    // rates, in degrees and degrees per second. An arc of 180 has no gap, while 150 leaves 60
    // degrees behind the mount that it may not cross.
    const TurretLimits allRound{180, -5, 80, 90, 60}, bow{150, -5, 80, 90, 60};
    struct Case {
        const char* name;
        TurretLimits limits;
        TurretAim from, wanted;
        float dt;
        TurretAim expect;
    };
    // A step turns by at most rate * dt. From 170 to -170 the short way is 20 degrees through the
    // back: 0.1 s at 90 per second gives 179, and a full second arrives and wraps to -170. The
    // narrow mount may not pass there, so from 140 to -140 it turns the long way round and stands
    // at 131 after 0.1 s. A target outside the limits is first clamped to them, so 170 becomes
    // 150.
    const Case cases[] = {
        {"yaw at its rate", allRound, {0, 0}, {60, 0}, 0.5f, {45, 0}},
        {"pitch at its rate", allRound, {0, 0}, {0, 60}, 0.5f, {0, 30}},
        {"both axes at once", allRound, {0, 0}, {-10, 10}, 1.f, {-10, 10}},
        {"all round: the short way through the back", allRound, {170, 0}, {-170, 0}, 0.1f, {179, 0}},
        {"all round: across the back and wrapped", allRound, {170, 0}, {-170, 0}, 1.f, {-170, 0}},
        {"narrow arc: never through the back", bow, {140, 0}, {-140, 0}, 0.1f, {131, 0}},
        {"narrow arc: a target behind stops it at the arc's edge", bow, {140, 0}, {170, 0}, 1.f, {150, 0}},
        {"above the highest elevation stops at it", allRound, {0, 70}, {0, 89}, 1.f, {0, 80}},
        {"below the lowest elevation stops at it", allRound, {0, 0}, {0, -40}, 1.f, {0, -5}},
        {"no time, no turn", allRound, {20, 10}, {60, 40}, 0.f, {20, 10}},
        {"a negative step does not turn it back", allRound, {20, 10}, {60, 40}, -1.f, {20, 10}},
        {"a wanted aim that is not a number heads for the nose",
         allRound,
         {20, 10},
         {std::nanf(""), std::nanf("")},
         1.f,
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TurretAim got = turret::Turn(c.limits, c.from, c.wanted, c.dt);
        EXPECT_NEAR(got.Yaw, c.expect.Yaw, 1e-3);
        EXPECT_NEAR(got.Pitch, c.expect.Pitch, 1e-3);
    }
    struct Reach {
        const char* name;
        TurretLimits limits;
        TurretAim aim;
        bool reaches;
    };
    // Where Turn stops at a limit, Reaches says no, so a gun resting at the edge of its arc does
    // not count as being on a target beyond it. The limits themselves belong to the reach: -150 is
    // accepted for an arc of 150.
    for (const Reach& r : {Reach{"ahead", bow, {0, 30}, true}, Reach{"at the arc's edge", bow, {-150, 0}, true},
                           Reach{"behind a narrow arc", bow, {170, 10}, false},
                           Reach{"behind an all-round mount", allRound, {170, 10}, true},
                           Reach{"straight up beyond the elevation", allRound, {0, 89}, false},
                           Reach{"below the lowest elevation", allRound, {0, -20}, false},
                           Reach{"not a number", allRound, {std::nanf(""), 0}, false}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(turret::Reaches(r.limits, r.aim), r.reaches);
    }
}

TEST(TurretDrive, AimsAlongTheDirectionItIsGivenAndLeadsAMovingTarget) {
    // The vectors differ in length on purpose: only the direction may matter, so the result is
    // compared with the normalized one. The last points almost straight up, where the yaw hangs on
    // a very small horizontal part.
    for (const engine::Vec3 d : {engine::Vec3(0, 0, 1), engine::Vec3(1, 0, 0), engine::Vec3(-1, 1, 0),
                                 engine::Vec3(0.3f, -0.2f, -1), engine::Vec3(0, 5, 0.01f)}) {
        const engine::Vec3 n = glm::normalize(d);
        SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z);
        // A round trip: direction to yaw and pitch, then to a rotation, which has to turn the
        // forward axis +z back onto the direction.
        const engine::Vec3 f = turret::LocalRotation(turret::AimAlong(d)) * engine::Vec3(0, 0, 1);
        EXPECT_NEAR(f.x, n.x, 1e-4);
        EXPECT_NEAR(f.y, n.y, 1e-4);
        EXPECT_NEAR(f.z, n.z, 1e-4);
    }
    // A zero vector has no direction, and normalizing it would give NaN; the answer is the nose
    // instead.
    const TurretAim none = turret::AimAlong(engine::Vec3(0.f));
    EXPECT_EQ(none.Yaw, 0);
    EXPECT_EQ(none.Pitch, 0);

    // A round at 1000 m/s meets an aircraft crossing at 200 m/s: the lead point is where both arrive together.
    const engine::Vec3 from(0.f), target(0, 300, 400), v(200, 0, 0);
    // The target is 500 m away and crosses at a right angle, so (1000 t)² = 500² + (200 t)². That
    // gives t of about 0.51 s and a lead of about 102 m along x.
    const engine::Vec3 lead = turret::LeadPoint(from, target, v, 1000);
    // The flight time is taken from the returned point itself, so the check below holds only if
    // round and aircraft are there at the same moment.
    const float t = glm::length(lead - from) / 1000;
    EXPECT_GT(lead.x, 50.f);
    EXPECT_NEAR(glm::length(lead - (target + v * t)), 0, 0.05);
    // A target faster than the rounds, flying away: no solution, the target itself.
    const engine::Vec3 away = turret::LeadPoint(from, target, glm::normalize(target) * 2000.f, 1000);
    // Exact equality is meant: without a solution the position comes back untouched, not as an
    // estimate.
    EXPECT_EQ(away, target);
}

TEST_F(GroundFixture, TheTurretTurnsOntoAnAircraftAtItsRatesAndItsRoundsHitWithTheLead) {
    CommonDB::FighterSpeedMltplyr = 1;
    CommonDB::Missiles.resize(1);
    CommonDB::Missiles[0].Damage = 1;
    Munitions::Me()->ShowTracers = false;
    // Slower than the mounts above: 60 degrees per second in yaw and 40 in pitch, which the limits
    // in the loop repeat.
    const TurretLimits mount{180, -5, 85, 60, 40};
    Rig g = Ground(0, 1, {}, true, false, 100, 0, &mount);
    // 250 m up, ahead and to the right, crossing from right to left at 100 m/s.
    auto* air = Unit<Straight>("AIA0", 0, Unarmed(1e6f), {200, 250, 300});
    air->transform()->SetForward({-1, 0, 0});
    air->Speed = 100;
    float lastYaw = g.unit->Aim.Yaw, lastPitch = g.unit->Aim.Pitch;
    int firstShotStep = -1;
    for (int step = 0; step < 100; ++step) {
        // One frame of 0.02 s at a time, so the aim can be held against what the rates allow in
        // that time: 1.2 degrees of yaw and 0.8 of pitch. The 100 rounds of the loop make 2 s, in
        // which the aircraft crosses 200 m.
        Frames(1, 0.02);
        const TurretAim a = g.unit->Aim;
        // DeltaAngle is needed because yaw wraps: from 179 to -179 is a turn of 2 degrees, not
        // 358. Pitch stays between its limits and can be subtracted directly.
        EXPECT_LE(std::fabs(engine::Mathf::DeltaAngle(lastYaw, a.Yaw)), 60 * 0.02f + 1e-3f) << "step " << step;
        EXPECT_LE(std::fabs(a.Pitch - lastPitch), 40 * 0.02f + 1e-3f) << "step " << step;
        lastYaw = a.Yaw;
        lastPitch = a.Pitch;
        if (firstShotStep < 0 && g.unit->ShotCount > 0) firstShotStep = step;
    }
    // From the nose (0°, 10°) to about 30° right and 35° up takes the pitch rate over half a second after
    // the first check (step 10): no shot before the turret is on.
    ASSERT_GE(firstShotStep, 0);
    // About 25 degrees of pitch at 40 per second take 0.625 s, or 31 steps. Added to the first
    // check at step 10 that makes about 41, and 35 leaves some margin. The yaw of about 30 degrees
    // needs only 25 steps, so pitch decides.
    EXPECT_GE(firstShotStep, 35);
    // The statistics are kept under the name in the database row, so renaming "Site" in SetUp
    // would make this read an empty entry.
    EXPECT_GT(Munitions::ByUnit["Site"]["gun"].hits, 0);
    EXPECT_LT(air->Hitpoint, 1e6f);
}

TEST_F(GroundFixture, AMissileSiteLaunchesAtAircraftInItsReachOnly) {
    // The unit below carries missile 1, so the table needs two rows.
    CommonDB::Missiles.resize(2);
    Munitions::Me()->ShowTracers = false;
    const TurretLimits bow{150, 0, 75, 60, 35};
    struct Case {
        const char* name;
        engine::Vec3 aircraft;
        int team;
        bool launches;
    };
    // The first two are about 510 m and 632 m away and are launched at, the third is about 949 m
    // away and is not. The fourth and fifth are within that range, at about 539 m and 404 m, so
    // the mount's limits rule them out: one is straight behind an arc of 150, the other below a
    // lowest pitch of 0.
    const Case cases[] = {
        {"an enemy in range ahead and up", {100, 300, 400}, 0, true},
        {"an enemy in range off to the side", {600, 200, 0}, 0, true},
        {"an enemy beyond the missile's range", {0, 300, 900}, 0, false},
        {"an enemy in range but behind the mount's arc", {0, 200, -500}, 0, false},
        {"an enemy below the lowest elevation", {0, -60, 400}, 0, false},
        {"an ally in range", {100, 300, 400}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No gun, only the missile, so a request found later can only come from the launcher.
        Rig g = Ground(0, 1, {}, true, false, 100, -1, &bow, 1);
        AIForce* air = Unit("AIA" + std::to_string(c.team), c.team, Unarmed(), c.aircraft);
        Frames(60, 0.02);  // 1.2 s: several checks
        // One launch and no more, although the time covers several checks.
        EXPECT_EQ(g.unit->MissileCount, c.launches ? 1 : 0);
        if (c.launches) {
            // An assertion and not an expectation, because back() on an empty list is undefined.
            ASSERT_FALSE(g.unit->Requests.empty());
            EXPECT_EQ(g.unit->Requests.back().target.Get(), air);
            // The launcher turns after the missile's target (the turret sits 2 m up).
            const TurretAim toward = turret::AimAlong(c.aircraft - engine::Vec3(0, 2, 0));
            // Asks only for an aim at least 10 degrees nearer than the rest position of (0, 10).
            // The aircraft off to the side needs 90 degrees of yaw, which takes 1.5 s at 60 per
            // second, so after 1.2 s the launcher is still turning.
            EXPECT_LT(turret::Error(g.unit->Aim, toward), turret::Error(TurretAim{0, 10}, toward) - 10);
        }
        g.unit->Kill(nullptr, nullptr, -1);
        air->Kill(nullptr, nullptr, -1);
    }
}
