// The effects service headless: the shipped templates, lifetimes and pooling,
// effects riding on a unit that dies, sparks only off aircraft, the lens
// overlay's explosion and dolly, camera shake and lens oil, the blur's switch,
// size and history, the frame-rate filter, and the simulation's random numbers
// left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "aircraft/FPSDisplay.h"
#include "aircraft/FastMotionBlur.h"
#include "aircraft/FlightCamera.h"
#include "aircraft/FlightFixture.h"
#include "aircraft/LensDirt.h"
#include "aircraft/MissionEffects.h"
#include "aircraft/MuzzleFlashBot.h"
#include "aircraft/SimpleColorCorrection.h"
#include "aircraft/SpecialEffectSample.h"
#include "aircraft/SpecialEffects.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Time.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/RenderBridge.h"
#include "forces/AIAirForce.h"
#include "forces/Munitions.h"

using engine::Vec3;
using testsupport::FlightFixture;

namespace {
// Small templates of our own: every effect, one burst emitter each, a flare pulse on the explosions.
const char* kTemplates = R"({
  "effects": {
    "TurretSpark": {"emitters": [{"burst": 5, "lifetime": 0.2}]},
    "SmokeBlack": {"emitters": [{"rate": 20, "emitFor": 2, "lifetime": 1}]},
    "ExplosionSmall": {"flare": {"curve": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]}, "emitters": [{"burst": 10}]},
    "ExplosionBig": {"flare": {"curve": [{"t": 0, "v": 2}, {"t": 2, "v": 0}]}, "emitters": [{"burst": 10}]},
    "ExplosionHuge": {"emitters": [{"burst": 10}]},
    "ExplosionSmallPlayer": {"emitters": [{"burst": 3}]},
    "ExplosionBigPlayer": {"emitters": [{"burst": 3}]},
    "Flare": {"flare": {"curve": [{"t": 0, "v": 1}]}, "flareProbability": 0.3},
    "TurretDerbis": {"emitters": [{"burst": 4}]},
    "Blast": {"sounds": [], "emitters": [{"burst": 2}]}
  }
})";

// Gives each test a SpecialEffects service loaded with the small templates above and installed as
// the receiver of the munitions' requests. Tests show an effect at a point or on a unit, let game
// time pass through Run, then read the service's counts: live, pooled, dropped, retired and
// spawned. The templates are short and fixed, so lifetimes and flare values can be worked out by
// hand. The shipped data is loaded separately by the test that covers it.
class EffectsTest : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        fx = engine::GameObject::Create("SpecialEffects")->AddComponent<SpecialEffects>();
        ASSERT_TRUE(fx->LoadTemplatesFromText(kTemplates, "test"));
        // Installed after the templates have loaded, so a request that reaches the service finds
        // something to show.
        fx->Install();
    }
    void TearDown() override {
        // These hooks are static and would go on calling into this test's service, or into a
        // test's local variables, after both are gone.
        Munitions::ShowFX = nullptr;
        SpecialEffects::ShowLensOil = nullptr;
        LensDirt::PlayerPosition = nullptr;
        FlightFixture::TearDown();
    }
    // A target object at a point.
    engine::Transform* At(const Vec3& p, const char* name = "Target") {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(p);
        return go->transform();
    }
    // The aircraft has no spark points yet. Tests that need sparks call AddDefaultSparkPositions
    // themselves.
    AIAirForce* Aircraft(const Vec3& p) {
        auto* go = engine::GameObject::Create("AI");
        go->transform()->SetPosition(p);
        return go->AddComponent<AIAirForce>();
    }
    // Advances game time by t seconds in frames of 0.02 s.
    void Run(double t) { Frames(static_cast<int>(std::lround(t / 0.02)), 0.02); }

    SpecialEffects* fx = nullptr;
};
}  // namespace

TEST_F(EffectsTest, TheShippedTemplatesCoverEveryEffect) {
    // A second service, because fx holds the test's own templates and they would hide a gap in the
    // shipped ones.
    SpecialEffects* shipped = engine::GameObject::Create("Shipped")->AddComponent<SpecialEffects>();
    ASSERT_TRUE(shipped->LoadTemplates());
    for (int i = 0; i < EffectNameCount; ++i) {
        // Samples is indexed by the effect's number, so going through the numbers finds an effect
        // that was added without a template.
        engine::GameObject* t = shipped->Samples[static_cast<std::size_t>(i)];
        ASSERT_NE(t, nullptr) << EffectNameText(static_cast<EffectName>(i));
        const SpecialEffectSample* s = t->GetComponent<SpecialEffectSample>();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(t->GetComponentsInChildren<engine::ParticleEmitter>(true).empty())
            << EffectNameText(static_cast<EffectName>(i)) << " shows no particles";
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(EffectsTest, EachEffectLivesItsLifetimeAndIsThenPooled) {
    struct Case {
        EffectName e;
        double life;
    };
    // The lifetimes belong to the service and not to the templates: Blast has no time of its own
    // in the data above and still lasts 1 s.
    const Case cases[] = {
        {EffectName::SmokeBlack, 10},    {EffectName::ExplosionSmall, 5},       {EffectName::ExplosionBig, 10},
        {EffectName::ExplosionHuge, 10}, {EffectName::ExplosionSmallPlayer, 5}, {EffectName::ExplosionBigPlayer, 10},
        {EffectName::Flare, 5},          {EffectName::TurretDerbis, 2},         {EffectName::Blast, 1}};
    for (const Case& c : cases) {
        engine::GameObject* go = fx->ShowFXOn(c.e, At({0, 300, 500}));
        ASSERT_NE(go, nullptr) << EffectNameText(c.e);
        // Looks 0.1 s before the end and again 0.1 s after it. For a life of 5 s that is 4.9 s,
        // still showing, and 5.1 s, back in the pool.
        Run(c.life - 0.1);
        EXPECT_TRUE(go->ActiveSelf()) << EffectNameText(c.e) << " ended early";
        EXPECT_EQ(fx->LiveCount(), 1);
        Run(0.2);
        EXPECT_FALSE(go->ActiveSelf()) << EffectNameText(c.e) << " outlived its lifetime";
        EXPECT_EQ(fx->LiveCount(), 0);
        EXPECT_EQ(fx->PooledCount(c.e), 1);
        // The next one is the same copy, started again.
        EXPECT_EQ(fx->ShowFXOn(c.e, At({0, 300, 600})), go);
        EXPECT_EQ(fx->PooledCount(c.e), 0);
        // A reused copy must take the present time as its start. With the old one it would already
        // be past its lifetime and vanish at once.
        EXPECT_EQ(go->GetComponent<SpecialEffectSample>()->StartTime, engine::Time::Now());
        // Retires the copy again, so that the next case starts with a live count of 0.
        Run(c.life + 0.1);
    }
}

TEST_F(EffectsTest, ACopyDriftsWithItsVelocityAndARiderMovesWithItsUnit) {
    // A velocity of 10 along x for 1 s should carry the copy 10 m. The tolerance of 0.3 allows for
    // the size of a frame.
    engine::GameObject* drifting = fx->ShowFXOn(EffectName::ExplosionSmall, At({0, 300, 0}), Vec3(10, 0, 0));
    engine::Transform* unit = At({0, 300, 100}, "Unit");
    engine::GameObject* riding = fx->PutFXOn(EffectName::SmokeBlack, unit);
    ASSERT_TRUE(drifting && riding);
    Run(1);
    EXPECT_NEAR(drifting->transform()->Position().x, 10, 0.3f);
    // No frame runs between this move and the check, so the rider follows because it is attached
    // to the unit, not because an update catches up with it.
    unit->SetPosition({50, 320, 100});
    EXPECT_LT(engine::VecUtil::Distance(riding->transform()->Position(), {50, 320, 100}), 1e-3f);
}

TEST_F(EffectsTest, AnEffectOnAUnitThatIsDestroyedIsDroppedNotPooled) {
    engine::Transform* unit = At({0, 300, 100}, "Unit");
    engine::GameObject* smoke = fx->PutFXOn(EffectName::SmokeBlack, unit);
    ASSERT_NE(smoke, nullptr);
    // The smoke is attached to the unit and goes with it. The service must notice that and forget
    // the copy, since pooling it would later hand out a destroyed object.
    engine::GameObject::Destroy(unit->gameObject());
    Run(0.1);
    EXPECT_EQ(fx->LiveCount(), 0);
    EXPECT_EQ(fx->Dropped, 1);
    // SmokeBlack lasts 10 s, so by now a leftover entry would have been retired.
    Run(11);  // past its lifetime: nothing to retire, nothing in the pool
    EXPECT_EQ(fx->PooledCount(EffectName::SmokeBlack), 0);
    EXPECT_EQ(fx->Retired, 0);
    // The next smoke is a new copy.
    engine::GameObject* next = fx->ShowFXOn(EffectName::SmokeBlack, At({0, 300, 0}));
    ASSERT_NE(next, nullptr);
    // Checked in the whole hierarchy: a copy still hanging under a dead or inactive parent could
    // be active itself and yet not show.
    EXPECT_TRUE(next->ActiveInHierarchy());
}

TEST_F(EffectsTest, SparksFlyOnlyOffAircraftWithSparkPoints) {
    EXPECT_EQ(fx->ShowFXOn(EffectName::TurretSpark, At({0, 0, 100}, "Ground")), nullptr);
    // Being an aircraft is not enough. Without spark points there is no place to put the spark,
    // and the request returns null.
    AIAirForce* bare = Aircraft({0, 300, 100});
    EXPECT_EQ(fx->ShowFXOn(EffectName::TurretSpark, bare->transform()), nullptr);
    AIAirForce* air = Aircraft({0, 300, 200});
    air->AddDefaultSparkPositions(4);
    // The point and the volume are drawn at random, so 20 tries give each of the four points a
    // fair chance to show an error.
    for (int i = 0; i < 20; ++i) {
        engine::GameObject* s = fx->ShowFXOn(EffectName::TurretSpark, air->transform());
        ASSERT_NE(s, nullptr);
        const Vec3 p = s->transform()->Position();
        bool onPoint = false;
        for (const engine::Transform* t : air->SparkPositions)
            onPoint = onPoint || engine::VecUtil::Distance(t->Position(), p) < 1e-3f;
        EXPECT_TRUE(onPoint);
        const float v = s->GetComponent<SpecialEffectSample>()->Volume;
        // Silence is allowed as exactly 0; a spark that is heard stays between 0.1 and 0.5.
        EXPECT_TRUE(v == 0 || (v >= 0.1f && v <= 0.5f)) << v;
    }
    // No time has passed in the loop, so none of the 20 sparks has been retired yet.
    EXPECT_EQ(fx->LiveCount(), 20);
}

TEST_F(EffectsTest, AMissingTemplateOrAnUnknownNumberShowsNothing) {
    // An empty slot stands for an effect whose template did not load.
    fx->Samples[static_cast<std::size_t>(EffectName::Blast)] = nullptr;
    EXPECT_EQ(fx->ShowFXOn(EffectName::Blast, At({0, 300, 0})), nullptr);
    // 42 lies outside the table, so it has to be refused before it is used as an index. The number
    // must appear in the report.
    EXPECT_EQ(fx->ShowFXOn(static_cast<EffectName>(42), At({0, 300, 0})), nullptr);
    EXPECT_EQ(fx->ShowFXOn(EffectName::SmokeBlack, nullptr), nullptr);
    // Refused requests do not count as spawned, so the counter can be trusted as the number of
    // copies shown.
    EXPECT_EQ(fx->Spawned, 0);
    EXPECT_TRUE(Reported({"Effects", "42"}));
}

TEST_F(EffectsTest, BadTemplateDataLeavesTheTemplatesAsTheyWere) {
    // The address is kept, so the check below can tell that the very same template is in place and
    // not an equal one loaded again.
    engine::GameObject* before = fx->Samples[0];
    // Data that cannot be read as a whole, broken text or effects that are not an object, makes
    // the load fail.
    EXPECT_FALSE(fx->LoadTemplatesFromText("not json", "bad"));
    EXPECT_FALSE(fx->LoadTemplatesFromText(R"({"effects": []})", "bad"));
    // Here the outer shape is right and single entries are wrong. The load succeeds, names each
    // bad entry in a report and leaves that one out, so one mistake does not cost the other
    // effects.
    EXPECT_TRUE(fx->LoadTemplatesFromText(R"({"effects": {"Sparkle": {}, "TurretSpark": {"flare": {"curve": "nope"}},
        "SmokeBlack": {"randomRotation": "yes"}, "Blast": {"emitters": [{"material": 7}]}},
        "materials": {"FX/Odd": {"blend": 3}}})",
                                          "odd"));
    EXPECT_NE(fx->Samples[static_cast<std::size_t>(EffectName::SmokeBlack)], nullptr);  // the earlier one stays
    EXPECT_TRUE(Reported({"SmokeBlack", "left out"}));
    EXPECT_TRUE(Reported({"Blast", "left out"}));
    EXPECT_TRUE(Reported({"material"}));
    EXPECT_EQ(fx->Samples[0], before);
    EXPECT_TRUE(Reported({"Sparkle"}));
    EXPECT_TRUE(Reported({"TurretSpark", "left out"}));
}

TEST_F(EffectsTest, ShakeAndLensOilFollowTheDistanceToThePlayer) {
    struct Case {
        EffectName e;
        float dist;
        float shake;  // < 0: left as it was
        int oil;
    };
    // The shake is a strength divided by the distance, with distances under 60 counted as 60.
    // ExplosionBig at 20 and at 40 both give 1.1 / 60 = 0.0183, ExplosionHuge at 120 gives 1.1 /
    // 120 = 0.0092. Oil needs a big explosion close by: 20 m is near enough, 40 m is not. The
    // player's own explosion leaves both alone.
    const Case cases[] = {
        {EffectName::ExplosionBig, 20, 1.1f / 60, 1},    {EffectName::ExplosionBig, 40, 1.1f / 60, 0},
        {EffectName::ExplosionHuge, 120, 1.1f / 120, 0}, {EffectName::ExplosionSmall, 20, 0.55f / 60, 0},
        {EffectName::Blast, 10, 0.11f / 60, 0},          {EffectName::SmokeBlack, 10, -1, 0},
        {EffectName::ExplosionBigPlayer, 0, -1, 0},
    };
    int oilCalls = 0;
    SpecialEffects::ShowLensOil = [&] { ++oilCalls; };
    for (const Case& c : cases) {
        // 7 is far above any shake in the table, so finding it unchanged proves that the effect
        // did not write the field.
        player->CamHitNoise = 7;
        const int oilBefore = fx->LensOilShown;
        const Vec3 at = player->transform()->Position() + Vec3(0, 0, c.dist);
        ASSERT_NE(fx->ShowFXOn(c.e, At(at)), nullptr);
        EXPECT_FLOAT_EQ(player->CamHitNoise, c.shake < 0 ? 7.f : c.shake) << EffectNameText(c.e) << " at " << c.dist;
        EXPECT_EQ(fx->LensOilShown - oilBefore, c.oil) << EffectNameText(c.e) << " at " << c.dist;
    }
    // One row of the table expects oil, and the hook must have been called exactly as often.
    EXPECT_EQ(oilCalls, 1);
}

TEST_F(EffectsTest, TheLensKeepsItsExplosionForASecondAndLetsGoWhenItEnds) {
    fx->lensDirt = LensDirt::Build(player->PlayerCamera, 0, 60);
    LensDirt* lens = fx->lensDirt;
    auto sample = [](engine::GameObject* go) { return go->GetComponent<SpecialEffectSample>(); };
    // Start of the timeline. At 0.5 s a second explosion comes too early to replace this one, at
    // 1.1 s the third is late enough.
    engine::GameObject* first = fx->ShowFXOn(EffectName::ExplosionBig, At({0, 300, -800}));
    Run(0.5);
    fx->ShowFXOn(EffectName::ExplosionSmall, At({0, 300, -820}));
    EXPECT_EQ(lens->effExplosion.Get(), sample(first));
    fx->ShowFXOn(EffectName::SmokeBlack, At({0, 300, -820}));  // not a lens light
    EXPECT_EQ(lens->effExplosion.Get(), sample(first));
    Run(0.6);
    engine::GameObject* third = fx->ShowFXOn(EffectName::ExplosionSmallPlayer, At({0, 300, -840}));
    EXPECT_EQ(lens->effExplosion.Get(), sample(third));
    // ExplosionSmallPlayer lasts 5 s, so it is over. The first explosion lasts 10 s and is still
    // live, yet the lens does not return to it.
    Run(5.1);  // the third is over and pooled: the lens forgets it
    EXPECT_EQ(lens->effExplosion.Get(), nullptr);
}

TEST_F(EffectsTest, TheFlarePulseFollowsItsCurveAndProbability) {
    engine::GameObject* go = fx->ShowFXOn(EffectName::ExplosionBig, At({0, 300, 0}));
    SpecialEffectSample* s = go->GetComponent<SpecialEffectSample>();
    // The test curve falls from 2 to 0 in 2 s, so after 1 s the light stands at 1. The tolerance
    // covers the last frame.
    Run(1);
    EXPECT_NEAR(s->LightIntensity, 1.f, 0.05f);  // halfway down from 2 to 0
    EXPECT_NEAR(s->FlareBrightness(), s->LightIntensity * s->BrightnessMltplyr, 1e-5f);
    // The kill multiplier counts only while the kill camera shows. The hook is static and is
    // cleared again two checks below.
    SpecialEffectSample::KillCameraShowing = [] { return true; };
    s->LastKillBrightnessMltplyr = 3;
    EXPECT_NEAR(s->FlareBrightness(), 3 * s->LightIntensity * s->BrightnessMltplyr, 1e-5f);
    SpecialEffectSample::KillCameraShowing = nullptr;
    int dark = 0;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        // A flare shows light with probability 0.3, so about 700 of 1000 stay dark. The standard
        // deviation is about 14.5, and bounds of 620 and 780 lie more than five of those away, so
        // chance alone hardly ever fails the test.
        engine::GameObject* f = fx->ShowFXOn(EffectName::Flare, At({0, 300, 0}));
        if (f->GetComponent<SpecialEffectSample>()->BrightnessMltplyr == 0) ++dark;
    }
    EXPECT_GT(dark, 0.62 * n);
    EXPECT_LT(dark, 0.78 * n);
}

TEST_F(EffectsTest, EffectsDrawNothingFromTheSimulationsRandomNumbers) {
    // A copy of the generator, not a reference: it stays at the state from before the effects
    // while the shared one would move on with each draw.
    engine::Random before = engine::SharedRandom();
    AIAirForce* air = Aircraft({0, 300, 200});
    air->AddDefaultSparkPositions(4);
    for (int i = 0; i < EffectNameCount; ++i) fx->ShowFXOn(static_cast<EffectName>(i), air->transform(), Vec3(1, 0, 0));
    for (int i = 0; i < 5; ++i) fx->ShowFXOn(EffectName::TurretSpark, air->transform());
    // The bullet hit's effect draws too come from the effects' own numbers (the hit does not kill).
    air->Hitpoint = 1000;
    TurretBullet b;
    Munitions::Me()->HitGoalBody(b, air);
    // Both generators give the same next number only if nothing was drawn in between. An effect
    // that used the shared one would change the course of a mission depending on what is shown.
    EXPECT_EQ(before.NextU32(), engine::SharedRandom().NextU32());
}

TEST_F(EffectsTest, TheLensDollyMovesOnZOnlyAndRefusesAFieldOfViewThatIsNotPositive) {
    LensDirt* lens = LensDirt::Build(player->PlayerCamera, 0, 50);
    lens->DollyEffet = 0.1f;
    lens->InitPos = Vec3(0.02f, -0.01f, 0.6f);
    struct Case {
        float fov;
        bool moved;
        float z;
    };
    // The shift follows the ratio to the initial 50 on a logarithmic scale: twice the angle takes
    // 0.1 off z (0.6 to 0.5), half the angle adds 0.1 (0.7). Zero and negative angles have no such
    // value and are refused.
    const Case cases[] = {{50, true, 0.6f}, {100, true, 0.5f}, {25, true, 0.7f}, {0, false, 0}, {-20, false, 0}};
    for (const Case& c : cases) {
        // A position that no valid case produces. A refused call must leave it untouched, and a
        // valid one must also put x and y back to InitPos.
        lens->transform()->SetLocalPosition({9, 9, 9});
        EXPECT_EQ(lens->Dolly(c.fov), c.moved) << c.fov;
        const Vec3 p = lens->transform()->LocalPosition();
        if (!c.moved) {
            EXPECT_EQ(p, Vec3(9, 9, 9)) << c.fov;
            continue;
        }
        EXPECT_FLOAT_EQ(p.x, 0.02f);
        EXPECT_FLOAT_EQ(p.y, -0.01f);
        EXPECT_NEAR(p.z, c.z, 1e-5f) << c.fov;
    }
    // The initial angle is the divisor of the ratio, so zero is refused here too, even with a
    // valid current angle.
    lens->InitCamFOV = 0;
    EXPECT_FALSE(lens->Dolly(60));
}

TEST_F(EffectsTest, TheLensKeepsTheScreensShapeWhenTheWindowChanges) {
    engine::RenderWorld& world = engine::RenderBridge::Get().World();
    // Starts from a known 16:9 shape, as the render world is shared and may hold another size.
    world.SetScreenSize(1280, 720);
    LensDirt* lens = LensDirt::Build(player->PlayerCamera, 0, 60);
    const float wide = lens->LocalScale.x, tall = lens->LocalScale.y;
    world.SetScreenSize(960, 720);  // 4:3
    // The lens looks at the screen size in its own update, so one frame has to pass after the
    // change.
    Frames(1);
    // The height is the fixed side and the width follows the aspect: (4/3) / (16/9) = 0.75 of the
    // former width.
    EXPECT_NEAR(lens->LocalScale.x, wide * (4.f / 3.f) / (16.f / 9.f), 1e-4f);
    EXPECT_FLOAT_EQ(lens->LocalScale.y, tall);
    EXPECT_EQ(lens->ScreenW, 960);
    world.SetScreenSize(0, 0);  // minimised: one pixel, never a division by zero
    Frames(1);
    EXPECT_TRUE(std::isfinite(lens->LocalScale.x));
    // Puts the shared size back for the tests that come after.
    world.SetScreenSize(1280, 720);
}

TEST_F(EffectsTest, TheBlurIsOnAboveAHundredthAndItsTargetIsNeverEmpty) {
    FastMotionBlur* blur = player->PlayerCamera->gameObject()->AddComponent<FastMotionBlur>();
    // The limit itself is off: 0.01 does not blur and 0.0101 does. Distance returns the value as
    // it was set, even -1, so switching off does not lose or alter it.
    const std::pair<float, bool> distances[] = {{0, false}, {0.01f, false}, {0.0101f, true}, {0.5f, true}, {-1, false}};
    for (const auto& [d, on] : distances) {
        blur->SetDistance(d);
        EXPECT_EQ(blur->Wanted(), on) << d;
        EXPECT_EQ(blur->Distance(), d);
    }
    struct Size {
        int sw, sh, filter, w, h;
    };
    // The screen size is divided by the filter: 1280 by 720 with 4 gives 320 by 180. 3 by 2 would
    // round down to 0 by 0 and is raised to one pixel, since a render target cannot be empty. A
    // filter of 0 or less counts as 1.
    const Size sizes[] = {
        {1280, 720, 4, 320, 180}, {3, 2, 4, 1, 1}, {0, 0, 4, 1, 1}, {100, 50, 0, 100, 50}, {100, 50, -3, 100, 50}};
    for (const Size& s : sizes) {
        int w = 0, h = 0;
        FastMotionBlur::BlurSize(s.sw, s.sh, s.filter, w, h);
        EXPECT_EQ(w, s.w);
        EXPECT_EQ(h, s.h);
    }
}

TEST_F(EffectsTest, ACameraCutStartsTheBlursHistoryAgain) {
    FastMotionBlur* blur = player->PlayerCamera->gameObject()->AddComponent<FastMotionBlur>();
    const engine::Mat4 identity(1.f);
    // The matrix leads from the current view to the previous one. Near identity means that the two
    // coincide and nothing is smeared, so this stands for "no blur" in the checks below.
    auto nearIdentity = [&] {
        const engine::Mat4& m = blur->currentToPreviousViewProjectionMatrix;
        float worst = 0;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) worst = std::max(worst, std::fabs(m[c][r] - identity[c][r]));
        return worst < 1e-3f;
    };
    // Gives the blur a previous view to compare with before the first turn is made.
    Steps(2);
    engine::Transform* cam = player->PlayerCamera->transform();
    cam->SetRotation(cam->Rotation() * engine::QuatUtil::Euler(0, 3, 0));
    blur->FixedStep();
    EXPECT_FALSE(nearIdentity()) << "a turn between steps is blurred";
    // Nothing moved since the last step, so the stored view must have been brought up to date by
    // that step. Otherwise the turn would go on blurring.
    blur->FixedStep();
    EXPECT_TRUE(nearIdentity()) << "no turn, no blur";
    // 500 m in one step is taken as a jump and not as flight. Comparing across it would smear the
    // whole picture for one step.
    cam->SetPosition(cam->Position() + Vec3(500, 0, 0));
    cam->SetRotation(cam->Rotation() * engine::QuatUtil::Euler(0, 40, 0));
    blur->FixedStep();
    EXPECT_TRUE(nearIdentity()) << "a jump is a cut";
    cam->SetRotation(cam->Rotation() * engine::QuatUtil::Euler(0, 40, 0));
    // The turn on its own would blur, as the last part of this test shows, so the clean result
    // here is due to the reset.
    blur->ResetHistory();
    blur->FixedStep();
    EXPECT_TRUE(nearIdentity()) << "a reset is a cut";
    // A change of view turns the camera back to its rig without moving it far: still a cut.
    Player::SetCamView(CameraView::ThirdPerson);
    blur->FixedStep();
    // A control for the check that follows: the same 40 degrees with no jump, reset or change of
    // view does blur.
    cam->SetLocalRotation(engine::QuatUtil::Euler(0, 40, 0));
    blur->FixedStep();
    EXPECT_FALSE(nearIdentity());
    Player::SetCamView(CameraView::ThirdPerson);
    blur->FixedStep();
    EXPECT_TRUE(nearIdentity()) << "a change of view is a cut";
}

TEST_F(EffectsTest, TheCameraPaysForTheImageEffectsOnlyWhenTheyDraw) {
    engine::RenderWorld& world = engine::RenderBridge::Get().World();
    engine::HeadlessRenderer renderer(world);
    // The kernel needs a renderer for the frames below to be drawn and counted in the world's
    // statistics. This one needs no window.
    engine::Kernel().renderer = &renderer;
    engine::GameObject* camGo = player->PlayerCamera->gameObject();
    FastMotionBlur* blur = camGo->AddComponent<FastMotionBlur>();
    SimpleColorCorrection* tint = camGo->AddComponent<SimpleColorCorrection>();
    struct Case {
        float dist;
        engine::Color tint;
        int blits;
    };
    // With both on, the blur's last pass also tints: two passes, not three.
    const Case cases[] = {
        {0, {1, 1, 1, 1}, 0}, {0.3f, {1, 1, 1, 1}, 2}, {0.3f, {1, 0.9f, 0.8f, 1}, 2}, {0, {1, 0.9f, 0.8f, 1}, 1}};
    for (const Case& c : cases) {
        blur->SetDistance(c.dist);
        tint->ColorCorrection = c.tint;
        // Both settings take effect through the normal frame, so it has to run before the count is
        // read.
        Frames(2);
        EXPECT_EQ(world.Stats().blits, c.blits) << c.dist;
        if (c.dist > 0) {
            // Blue differs between the two tints, 1 and 0.8, which shows that the blur's material
            // really received the current one.
            EXPECT_EQ(blur->motionBlurMaterial->GetColor("_Color").b, c.tint.b);
        }
    }
    // The renderer is a local object, so the kernel must let go of its pointer before the test
    // returns.
    engine::Kernel().renderer = nullptr;
}

TEST_F(EffectsTest, TheFrameRateSkipsFramesThatTookNoTime) {
    FPSDisplay d;
    // NaN is listed by itself because it compares false with everything, so a plain test for dt <=
    // 0 would let it through. Once in the running average it would never leave, so the reading
    // must stay at its initial 60.
    for (float dt : {0.f, -0.01f, std::nanf("")}) {
        d.Step(dt);
        EXPECT_FLOAT_EQ(d.fps, 60) << dt;
    }
    // The filter approaches a new rate gradually; 200 frames are enough to come within 0.01 of 30.
    for (int i = 0; i < 200; ++i) d.Step(1.f / 30);
    EXPECT_NEAR(d.fps, 30, 0.01f);
    // Halves go to the even neighbour: 60.5 shows 60 and 61.5 shows 62.
    const std::pair<float, const char*> texts[] = {{60.5f, "FPS : 60"}, {61.5f, "FPS : 62"}, {59.4f, "FPS : 59"}};
    for (const auto& [f, text] : texts) {
        d.fps = f;
        EXPECT_EQ(d.LabelText(), text);
    }
    // Text keeps one decimal and rounds, so 59.96 carries over to 60.0 where cutting off would
    // give 59.9.
    d.fps = 59.96f;
    EXPECT_EQ(d.Text(), "60.0");
}

TEST_F(EffectsTest, TheMissionsEffectsAreInPlaceHeadless) {
    // The fixture has already made a service. The installer must find and return that one, because
    // a second would split the counts and the pool.
    SpecialEffects* installed = InstallMissionEffects(player, WeatherCondition::Rain);
    EXPECT_EQ(installed, fx);  // the scene's service is kept
    ASSERT_NE(fx->lensDirt, nullptr);
    engine::GameObject* camGo = player->PlayerCamera->gameObject();
    ASSERT_NE(camGo->GetComponent<FastMotionBlur>(), nullptr);
    ASSERT_NE(camGo->GetComponent<SimpleColorCorrection>(), nullptr);
    EXPECT_NE(engine::GameObject::FindObjectOfType<FPSDisplay>(), nullptr);
    // The munitions' requests reach the service.
    Munitions::Effect(EffectName::ExplosionSmall, At({0, 300, 0}), Vec3(0.f));
    Munitions::PutEffect(EffectName::Blast, At({0, 300, 0}));
    // One request came through Effect and one through PutEffect, so both routes lead to the same
    // service.
    EXPECT_EQ(fx->Spawned, 2);
    // Installing twice adds nothing.
    InstallMissionEffects(player, WeatherCondition::Rain);
    // A second blur on the camera would add passes to each frame, so the installer has to find the
    // one that is there.
    EXPECT_EQ(camGo->GetComponents<FastMotionBlur>().size(), 1u);
}

TEST_F(EffectsTest, ACopyPicksOneOfItsClipsAndAnEmptyListPlaysNothing) {
    // Loads a new Blast over the fixture's silent one, because the choice needs a list with more
    // than one clip.
    ASSERT_TRUE(fx->LoadTemplatesFromText(
        R"({"effects": {"Blast": {"sounds": ["effects/sounds/blast.wav", "effects/sounds/debris.wav"]}}})", "t"));
    engine::GameObject* go = fx->ShowFXOn(EffectName::Blast, At({0, 300, 0}));
    ASSERT_NE(go, nullptr);
    SpecialEffectSample* s = go->GetComponent<SpecialEffectSample>();
    ASSERT_NE(s->Audio, nullptr);
    EXPECT_TRUE(s->ChosenClip == "effects/sounds/blast.wav" || s->ChosenClip == "effects/sounds/debris.wav")
        << s->ChosenClip;
    // Begin is the restart that a pooled copy goes through. With an empty list it must clear the
    // earlier choice, or the copy would repeat its last sound.
    s->Clips.clear();
    s->Begin(EffectRandom());
    EXPECT_EQ(s->ChosenClip, "");
    s->Clips = {"effects/sounds/blast.wav"};
    // A clip is available again, so the empty choice now comes from the probability of 0 and not
    // from the list.
    s->SoundProbabality = 0;
    s->Begin(EffectRandom());
    EXPECT_EQ(s->ChosenClip, "");
}

TEST_F(EffectsTest, AMuzzleFlashShowsForEachShotAndHidesAfterItsLife) {
    // The flash is attached to this muzzle and is built switched off.
    engine::Transform* muzzle = At({0, 300, 0}, "Muzzle");
    engine::GameObject* flash = MuzzleFlashBot::Build(muzzle, 2);
    ASSERT_NE(flash, nullptr);
    EXPECT_FALSE(flash->ActiveSelf());  // nothing before the first shot
    MuzzleFlashBot* bot = flash->GetComponent<MuzzleFlashBot>();
    MuzzleFlashBot::Shoot(flash);
    EXPECT_TRUE(flash->ActiveInHierarchy());
    Run(0.06);
    // Restarts the time. At the next check 0.12 s have passed since the first shot but 0.06 s
    // since this one, so the flash still shows.
    MuzzleFlashBot::Shoot(flash);  // a shot while it shows starts it again
    Run(0.06);
    EXPECT_TRUE(flash->ActiveSelf());
    // Now 0.16 s after the last shot, which is past the flash's life.
    Run(0.1);
    EXPECT_FALSE(flash->ActiveSelf());
    const int shots = 500;
    // Starts at 2 because two shots were already fired above, so the total comes to exactly 500.
    for (int i = 2; i < shots; ++i) MuzzleFlashBot::Shoot(flash);
    EXPECT_EQ(bot->Flashes, shots);
    // A puff goes with about one shot in five, chosen at random: around 100 of 500 are expected,
    // and 70 to 130 are accepted.
    EXPECT_GT(bot->Puffs, 0.14 * shots);
    EXPECT_LT(bot->Puffs, 0.26 * shots);
    MuzzleFlashBot::Shoot(nullptr);  // no flash: nothing happens
}
