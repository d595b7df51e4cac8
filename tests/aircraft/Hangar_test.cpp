// The hangar behind the menus: the orbit camera's limits and routing by menu
// section, the drag surface's gestures, and the fighters on the stand with
// their mounted missiles.
#include <gtest/gtest.h>

#include <cmath>

#include "aircraft/FighterModels.h"
#include "aircraft/HangarCamera.h"
#include "aircraft/HangarFighter.h"
#include "aircraft/HangarManager.h"
#include "aircraft/HangarMissile.h"
#include "aircraft/HangarScene.h"
#include "database/CommonDB.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/world/RenderBridge.h"
#include "flow/GameManager.h"
#include "menus/GUIFreeTouch.h"
#include "menus/HangarView.h"
#include "profile/GameClient.h"
#include "support/SceneFixture.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Checks the hangar scene behind the menus in three groups, each with its own fixture. The orbit
// camera is stepped by hand with a chosen menu section, so its limits and speeds can be compared
// with exact numbers. The touch surface is fed finger positions and press times directly, and a
// recorder counts the callbacks it sends. The last group builds the whole hangar from a small
// database and a profile, then drives it through HangarView as the menus do. That group depends on
// static state, so its database and profile must be filled before the scene is built and cleared
// afterwards.
class HangarCam : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        target = GameObject::Create("Target");
        target->transform()->SetPosition(Vec3(0, 3, 0));
        pose = GameObject::Create("Pose");
        pose->transform()->SetPositionAndRotation(Vec3(-20, 7, 26), engine::QuatUtil::Euler(0, 140, 0));
        GameObject* go = GameObject::Create("Cam");
        // The object stays inactive while the target, the pose and the starting distance are
        // filled in, so the camera is activated with its references already set.
        go->SetActive(false);
        cam = go->AddComponent<HangarCamera>();
        cam->PromoTarget = target->transform();
        cam->BuyAnimationCamera = pose->transform();
        cam->PromoCamInitDist = 30;
        go->SetActive(true);
    }
    // Steps the camera directly instead of running the world. The time argument starts again at
    // 100 on each call, so two calls in a row repeat times; the elapsed time comes from n × dt.
    void Frames(SECTION s, int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) cam->Step(dt, s, 100.0 + i * dt);
    }
    GameObject *target = nullptr, *pose = nullptr;
    HangarCamera* cam = nullptr;
};

TEST_F(HangarCam, DraggedHeightStopsAtItsLimitsOnTheNextFrame) {
    // The inside case shows the scale: −10 raises the height by 3, from 12 to 15. At that rate
    // ±200 would move it by 60, far past the limits 20 and 10.
    struct Case {
        float dragY, expected;
    } cases[] = {{-200.f, 20.f}, {200.f, 10.f}, {-10.f, 15.f}};  // up past max, down past min, inside
    for (const Case& c : cases) {
        cam->PromoHeight = 12;
        cam->Drag(Vec2(0, c.dragY));
        Frames(SECTION::Home, 1);
        EXPECT_FLOAT_EQ(cam->PromoHeight, c.expected) << "drag " << c.dragY;
    }
}

TEST_F(HangarCam, DragTurnsTheOrbitAndTheCameraStandsOnIt) {
    // With StaticSpeed at 0 the angle is still the dragged 1.5 when the frame places the camera.
    cam->StaticSpeed = 0;
    cam->PromoAngle = 0;
    cam->PromoHeight = 12;
    cam->Drag(Vec2(100, 0));
    // The angle changes inside Drag, before a frame has run: 100 units give 1.5 radians.
    EXPECT_FLOAT_EQ(cam->PromoAngle, 1.5f);
    Frames(SECTION::FreeHangarCam, 1);
    const Vec3 p = cam->transform()->Position();
    // The orbit is centred on the target at (0, 3, 0) with radius 30: x is about 29.92 and z about
    // 2.12, while the height 12 is added to the target's 3.
    EXPECT_NEAR(p.x, 30 * std::sin(1.5f), 1e-3);
    EXPECT_NEAR(p.y, 3 + 12, 1e-3);
    EXPECT_NEAR(p.z, 30 * std::cos(1.5f), 1e-3);
}

TEST_F(HangarCam, OrbitRadiusFollowsAtMostThreeUnitsASecondWithoutOvershoot) {
    cam->PromoCamDist = 30;
    cam->PromoCamInitDist = 60;
    // Sixty frames of 1/60 s make one second, so the radius goes from 30 to 33 although 60 is
    // wanted.
    Frames(SECTION::Home, 60);
    EXPECT_NEAR(cam->PromoCamDist, 33.f, 1e-3);
    // The remaining 27 units need nine seconds at full rate; twenty leave time to settle.
    Frames(SECTION::Home, 60 * 20);
    EXPECT_NEAR(cam->PromoCamDist, 60.f, 0.05f);
    cam->PromoCamInitDist = 20;
    // Half a second inwards is 1.5 units. The tolerance here is tighter than in the check before,
    // so the radius must really have settled at 60 for 58.5 to come out.
    Frames(SECTION::Home, 30);
    EXPECT_NEAR(cam->PromoCamDist, 58.5f, 1e-3);
}

TEST_F(HangarCam, ZoomScalesTheWantedRadiusWithinItsLimits) {
    struct Case {
        // Spreading the fingers brings the camera closer: +10000 takes 0.1 off the scale and
        // −20000 adds 0.2. The two huge values show the limits 0.7 and 1.5.
        float sqrChange, scale;
    } cases[] = {{10000.f, 0.9f}, {-20000.f, 1.2f}, {1e9f, 0.7f}, {-1e9f, 1.5f}};
    for (const Case& c : cases) {
        cam->ZoomScale = 1;
        cam->Zoom(c.sqrChange);
        EXPECT_NEAR(cam->ZoomScale, c.scale, 1e-5) << c.sqrChange;
    }
    cam->ZoomScale = 1.5f;
    cam->PromoCamDist = 45;
    Frames(SECTION::Home, 10);
    EXPECT_NEAR(cam->PromoCamDist, 45.f, 1e-4);  // 30 x 1.5 reached: no drift
}

TEST_F(HangarCam, EachSectionMovesTheCameraItsOwnWay) {
    cam->transform()->SetPosition(Vec3(1, 2, 3));
    // Set directly to a value above the maximum of 20, so the height reveals whether a section
    // applies the limits.
    cam->PromoHeight = 50;
    Frames(SECTION::None, 3);  // no menu yet: nothing at all
    EXPECT_EQ(cam->transform()->Position(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(cam->PromoHeight, 50.f);
    Frames(SECTION::Profile, 3);  // another screen: the camera stays, the limits still apply
    EXPECT_EQ(cam->transform()->Position(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(cam->PromoHeight, 20.f);
    Frames(SECTION::BuyFighter, 1);
    EXPECT_EQ(cam->transform()->Position(), pose->transform()->Position());
    // Home follows BuyFighter on purpose: the camera stands on the pose now and has to leave it
    // for the orbit.
    Frames(SECTION::Home, 1);
    EXPECT_NE(cam->transform()->Position(), pose->transform()->Position());
}

// ---------------------------------------------------------------- gestures

struct Recorder {
    int taps = 0, begins = 0, ends = 0, moves = 0;
    Vec2 lastAxis{0, 0}, lastTap{0, 0};
    float zoom = 0;
    // The callbacks capture this recorder, so it must outlive the calls made on the touch surface.
    // Wiring another recorder replaces the callbacks, and the earlier one stops counting.
    void Wire(GUIFreeTouch& t) {
        t.OnTap = [this](Vec2 p) {
            ++taps;
            lastTap = p;
        };
        t.OnBeginMove = [this] { ++begins; };
        t.OnEndMove = [this] { ++ends; };
        t.OnMove = [this](Vec2 axis, Vec2, Vec2) {
            ++moves;
            lastAxis = axis;
        };
        // Zoom reports are summed, so the total is the net change over a gesture.
        t.OnZoom = [this](float d) { zoom += d; };
    }
};

class Gestures : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        touch = GameObject::Create("Touch")->AddComponent<GUIFreeTouch>();
        touch->Sensitivity = 0.5f;
        touch->Smoothing = 6;
        rec.Wire(*touch);
    }
    GUIFreeTouch* touch = nullptr;
    Recorder rec;
    const float dt = 1.f / 60.f;
};

TEST_F(Gestures, ShortPressIsATapAndALongOneIsNot) {
    // The limit for a tap lies between 0.12 and 0.13 seconds, measured from the times passed to
    // Press and not from the steps in between.
    struct Case {
        float held;
        int taps;
    } cases[] = {{0.05f, 1}, {0.12f, 1}, {0.13f, 0}, {1.f, 0}};
    for (const Case& c : cases) {
        Recorder r;
        r.Wire(*touch);
        touch->Press(true, {Vec2(300, 200)}, {true}, 10.f);
        touch->Step({Vec2(300, 200)}, dt);
        touch->Press(false, {}, {}, 10.f + c.held);
        EXPECT_EQ(r.taps, c.taps) << "held " << c.held;
        if (c.taps) {
            EXPECT_EQ(r.lastTap, Vec2(300, 200));
        }
        // Steps without fingers let the surface come to rest before the next case presses again.
        for (int i = 0; i < 5; ++i) touch->Step({}, dt);
    }
}

TEST_F(Gestures, DragReportsOneBeginMovesAndAGlidingEnd) {
    touch->Press(true, {Vec2(100, 100)}, {true}, 0.f);
    // The finger goes from 100 to 200 in ten steps of 10 px. The first step already counts as a
    // move, hence ten moves but a single begin.
    for (int i = 1; i <= 10; ++i) touch->Step({Vec2(100.f + 10.f * float(i), 100)}, dt);
    EXPECT_EQ(rec.begins, 1);
    EXPECT_EQ(rec.moves, 10);
    EXPECT_EQ(rec.lastAxis, Vec2(5, 0));  // 10 px x 0.5
    touch->Press(false, {}, {}, 1.f);
    EXPECT_EQ(rec.taps, 0);
    const int movesAtRelease = rec.moves;
    touch->Step({}, dt);
    EXPECT_GT(rec.moves, movesAtRelease);  // the view keeps turning after the finger left
    EXPECT_LT(rec.lastAxis.x, 5.f);
    // Two seconds without a finger are enough for the glide to die out, and the end is reported
    // then, once.
    for (int i = 0; i < 120; ++i) touch->Step({}, dt);
    EXPECT_EQ(rec.ends, 1);
    EXPECT_FALSE(touch->IsMoving);
    const int moves = rec.moves;
    touch->Step({}, dt);
    EXPECT_EQ(rec.moves, moves);
}

TEST_F(Gestures, TapWhileAFlingStillGlidesOnlyStopsIt) {
    touch->Press(true, {Vec2(0, 0)}, {true}, 0.f);
    touch->Step({Vec2(40, 0)}, dt);
    touch->Press(false, {}, {}, 0.5f);
    touch->Step({}, dt);  // gliding at about 20 x (1 - 10 x dt)
    // This press lasts 0.05 s, short enough for a tap on its own, and the first one lasted 0.5 s,
    // too long for one. Zero taps therefore shows that the running glide swallows the second
    // press.
    touch->Press(true, {Vec2(40, 0)}, {true}, 0.6f);
    touch->Press(false, {}, {}, 0.65f);
    EXPECT_EQ(rec.taps, 0);
}

TEST_F(Gestures, TwoFingersZoomByTheChangeOfTheirSquaredDistance) {
    touch->Press(true, {Vec2(100, 100), Vec2(200, 100)}, {true, true}, 0.f);
    EXPECT_FLOAT_EQ(touch->initTouchSqrDist, 10000.f);
    // The distance goes from 100 to 150 px, so the square grows by 12500. The next step reports
    // −12500, which brings the recorder's sum back to 0.
    touch->Step({Vec2(100, 100), Vec2(250, 100)}, dt);
    EXPECT_FLOAT_EQ(rec.zoom, 22500.f - 10000.f);
    touch->Step({Vec2(100, 100), Vec2(200, 100)}, dt);
    EXPECT_FLOAT_EQ(rec.zoom, 0.f);  // back where it started
    EXPECT_EQ(rec.moves, 0);         // two fingers never orbit
}

TEST_F(Gestures, WheelAndScreenWidthScaling) {
    touch->Wheel(2.f);
    EXPECT_FLOAT_EQ(rec.zoom, 2.f * touch->WheelSqrDistance);
    touch->Wheel(0.f);
    EXPECT_FLOAT_EQ(rec.zoom, 2.f * touch->WheelSqrDistance);
    // A width of 1920 halves the sensitivity from 0.5 to 0.25; a second scaling would leave 0.125.
    touch->Start(1920.f);
    touch->Start(1920.f);  // once only
    EXPECT_FLOAT_EQ(touch->Sensitivity, 0.25f);
}

// ------------------------------------------------------------- the stand

class Stand : public testsupport::SceneFixture {
protected:
    // The scene is built last because it shows the profile's fighter without a further call.
    // Seventeen missiles make the ids 0 to 16 valid, which covers those mounted by these tests.
    void SetUp() override {
        SceneFixture::SetUp();
        engine::RenderBridge::Get().Reset();
        RegisterFighterTemplates();
        CommonDB::Reset();
        CommonDB::Fighters.resize(3);
        for (int i = 0; i < 3; ++i) CommonDB::Fighters[std::size_t(i)].UID = i;
        CommonDB::Missiles.resize(17);
        GameManager::Client = std::make_unique<GameClient>();
        GameManager::Client->fighter_id = 1;
        GameManager::Client->missile_slot_2 = 6;
        GameManager::Client->missile_slot_3 = 11;
        hm = BuildHangarScene();
    }
    // The profile, the database, the render bridge and the menu hooks are static and would
    // otherwise carry over into the next test.
    void TearDown() override {
        GameManager::Client.reset();
        SceneFixture::TearDown();
        engine::RenderBridge::Get().Reset();
        CommonDB::Reset();
        HangarView::Clear();
    }
    // The UID alone can't tell whether a model is on the mount, so a mount that shows nothing is
    // reported as −1, the same number as an empty slot.
    static int ShownId(const HangarMissile* m) {
        const GameObject* g = m->Shown();
        return g ? m->UID : -1;
    }
    HangarManager* hm = nullptr;
};

TEST_F(Stand, ShowsOnlyTheProfilesFighterWithItsMissilesOnEveryPylon) {
    ASSERT_EQ(hm->Fighters.size(), 3u);
    EXPECT_EQ(HangarManager::Me, hm);
    EXPECT_EQ(hm->ShownFighter(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hm->Fighters[std::size_t(i)]->gameObject()->ActiveSelf(), i == 1);
    const HangarFighter* f = hm->Fighters[1];
    ASSERT_FALSE(f->PrimMissiles.empty());
    EXPECT_EQ(f->PrimMissiles.size(), f->PrimMissilesPos.size());
    EXPECT_EQ(f->SecMissiles.size(), f->SecondMissilesPos.size());
    // Slot 2 of the profile goes to the primary pylons and slot 3 to the secondary ones.
    for (const HangarMissile* m : f->PrimMissiles) EXPECT_EQ(ShownId(m), 6);
    for (const HangarMissile* m : f->SecMissiles) EXPECT_EQ(ShownId(m), 11);
    for (std::size_t i = 0; i < f->PrimMissiles.size(); ++i) {
        const Vec3 d = f->PrimMissiles[i]->transform()->Position() - f->PrimMissilesPos[i]->Position();
        EXPECT_LT(glm::length(d), 1e-3f);
    }
    // The orbit's wanted radius comes from the shown fighter, so changing fighters also changes
    // the framing.
    EXPECT_FLOAT_EQ(hm->HangCamera->PromoCamInitDist, f->Dist);
}

TEST_F(Stand, ChangingASlotAndRefreshingChangesEveryMount) {
    GameManager::Client->missile_slot_2 = 8;
    GameManager::Client->missile_slot_3 = -1;
    // Changing the profile does not touch the scene by itself; the refresh goes through the menu's
    // hook.
    HangarView::Refresh();
    for (const HangarMissile* m : hm->Fighters[1]->PrimMissiles) EXPECT_EQ(ShownId(m), 8);
    for (const HangarMissile* m : hm->Fighters[1]->SecMissiles) EXPECT_EQ(ShownId(m), -1);  // an empty slot
}

TEST_F(Stand, FighterIdsOutsideTheStandLeaveItEmpty) {
    // The stand holds the ids 0 to 2: one below, the first one past the end, and one far out.
    for (int id : {-1, 3, 99}) {
        hm->ShowFighter(id);
        EXPECT_EQ(hm->ShownFighter(), -1) << id;
        for (const HangarFighter* f : hm->Fighters) EXPECT_FALSE(f->gameObject()->ActiveSelf()) << id;
    }
    // A bad id leaves the stand usable: the next valid one is shown as usual.
    hm->ShowFighter(2);
    EXPECT_TRUE(hm->Fighters[2]->gameObject()->ActiveSelf());
}

TEST_F(Stand, LightConesHideWhileTheCameraIsInsideOne) {
    ASSERT_FALSE(hm->LightCones.empty());
    GameObject* cone = hm->LightCones[0];
    struct Case {
        // The cone reappears at exactly 10 units, so the hidden range excludes its end.
        float away;
        bool shown;
    } cases[] = {{0.f, false}, {9.9f, false}, {10.f, true}, {40.f, true}};
    for (const Case& c : cases) {
        hm->HangCamera->transform()->SetPosition(cone->transform()->Position() + Vec3(c.away, 0, 0));
        hm->UpdateLightCones();
        EXPECT_EQ(cone->ActiveSelf(), c.shown) << c.away;
    }
}

TEST_F(Stand, CelebrationShowsTheBoughtFighterAndItsEffects) {
    ASSERT_TRUE(HangarView::Celebrate);
    // The profile still holds fighter 1, so seeing 2 on the stand is the work of this call.
    HangarView::Celebrate(2);
    EXPECT_EQ(hm->ShownFighter(), 2);
    EXPECT_TRUE(hm->Celebrating());
    EXPECT_TRUE(hm->objHangarAnimation->ActiveSelf());
}

TEST_F(Stand, TheMenusHooksEmptyWhenTheHangarGoes) {
    // From here on hm must not be used; the checks below read static members only.
    GameObject::Destroy(hm->gameObject());
    engine::World::Get().EndPhase();
    EXPECT_EQ(HangarManager::Me, nullptr);
    EXPECT_FALSE(HangarView::Orbit);
    HangarView::Refresh();  // skipped without a hangar
}

}  // namespace
