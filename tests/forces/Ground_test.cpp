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

using testsupport::ForcesFixture;

namespace {
class GroundFixture : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        // Row 0 wears skin 1 (index 0 stays empty, as a unit template may leave it).
        CommonDB::GroundUnits = {GroundUnitData{0, "Site", 0, 1}, GroundUnitData{1, "Frigate", 1, 2}};
    }
    struct Rig {
        AIGroundForce* unit = nullptr;
        AIGroundSkin* skin = nullptr;
    };
    // A ground unit with a skin of all the optional objects (or of none).
    Rig Ground(int uid, int team, engine::Vec3 pos, bool withEffects = true, bool naval = false, float hp = 100,
               int turret = -1) {
        auto* go = engine::GameObject::Create("Ground");
        go->transform()->SetPosition(pos);
        auto* u = go->AddComponent<AIGroundForce>();
        auto* skinGo = engine::GameObject::Create("Skin");
        skinGo->transform()->SetParent(go->transform(), false);
        auto* s = skinGo->AddComponent<AIGroundSkin>();
        s->Naval = naval;
        s->DeathDrop = naval ? 10.f : 1.f;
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
        const int skin = AIGroundForce::SkinOf(uid);
        u->Skins.resize(3);
        // A row whose skin index is beyond the unit's skins keeps no look.
        if (skin >= 0 && skin < static_cast<int>(u->Skins.size())) u->Skins[static_cast<std::size_t>(skin)] = s;
        auto props = std::make_shared<InstrumentProps>(uid, hp, turret, -1, -1, 0.f, 20.f, 1.f, 60.f, -1.f, -1.f, -1.f,
                                                       90.f, 90.f, 500.f, 800.f, 0.5f);
        u->ResetFromDataBase(std::make_shared<Pilot>("G", "AIG" + std::to_string(uid), team, PILOT::AI, AI_MODE::None),
                             props);
        mm->AddUnit(u, false);
        return {u, s};
    }
};
}  // namespace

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
    g.unit->Hitpoint = 100;
    g.unit->ApplyDamage(nullptr, nullptr, 1, -1);
    EXPECT_TRUE(g.skin->EffMoreLife->ActiveSelf());
}

TEST_F(GroundFixture, ASkinWithoutEffectsAndAUnitWithoutSkinStillDie) {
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
    EXPECT_EQ(MissionRoster::DeathReports.size(), 2u);
    EXPECT_FALSE(MissionRoster::DeathReports.back().killedIsAir);
}

TEST_F(GroundFixture, TheWreckCollapsesOrSinksAndIsRemoved) {
    struct Case {
        const char* name;
        int uid;
        bool naval;
    };
    for (const Case c : {Case{"on land", 0, false}, Case{"at sea", 1, true}}) {
        SCOPED_TRACE(c.name);
        Rig g = Ground(c.uid, 1, {0, 0, 0}, true, c.naval);
        const engine::Handle<AIGroundForce> handle(g.unit);
        Frames(10);
        EXPECT_FLOAT_EQ(g.skin->transform()->LocalPosition().y, 0.f);  // standing until it dies
        g.unit->Kill(nullptr, nullptr, -1);
        const double died = engine::Time::Now();
        while (engine::Time::Now() < died + 2.3) Frames(1);
        ASSERT_TRUE(handle.Get());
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
    EXPECT_LT(afterHit, 100.f);
    g.unit->Hitpoint = 1;
    g.unit->Kill(nullptr, nullptr, -1);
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
        Frames(200);
        EXPECT_EQ(g.unit->ShotCount > 0, c.fires);
        if (c.fires) {
            EXPECT_EQ(g.unit->Requests.front().target.Get(), air);
        }
        g.unit->Kill(nullptr, nullptr, -1);
        air->Kill(nullptr, nullptr, -1);
    }
}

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
        engine::Vec2 pair(1.f, c.value);
        EXPECT_EQ(scene_values::Positive(pair, {1.f, 1.f}, "adjSecCamEffect"), c.kept);
        std::vector<float> durs{2.f, c.value};
        EXPECT_EQ(scene_values::Positive(durs, {2.5f, 3.f}, "AntiDFCAnimDurs"), c.kept);
        EXPECT_EQ(durs.size(), 2u);
    }
    std::vector<float> empty;
    EXPECT_FALSE(scene_values::Positive(empty, {2.5f}, "AntiDFCAnimDurs"));
    EXPECT_EQ(empty, std::vector<float>{2.5f});
    const engine::Curve fallback = engine::Curve::Linear(0, 0, 1, 1);
    engine::Curve none, point = engine::Curve::Constant(1, 1, 4), good = engine::Curve::Linear(0, 0, 2, 0);
    EXPECT_FALSE(scene_values::Positive(none, fallback, "curvEvade"));
    EXPECT_FALSE(scene_values::Positive(point, fallback, "curvEvade"));  // no time span
    EXPECT_EQ(point.Keys(), fallback.Keys());
    EXPECT_TRUE(scene_values::Positive(good, fallback, "curvEvade"));  // values may be 0: only time matters
}
