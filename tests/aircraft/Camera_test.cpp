// Cameras: views, fields of view, lerps, the turn roll; the evasive roll; the spectator.
#include <gtest/gtest.h>

#include "aircraft/FlightCamera.h"
#include "aircraft/FlightFixture.h"
#include "aircraft/FreeInspectorCamera.h"
#include "forces/AIForce.h"

using testsupport::FlightFixture;

// Checks the player's cameras by setting a view or an input, running fixed steps of 0.02 s and
// reading the resulting camera fields. The early tests cover field of view, overlay scale, the
// stored view choice and the parent a view gives the camera. Later ones cover roll, the evasive
// manoeuvre, the spectator camera and the side the dogfight camera takes. The fixture supplies the
// player, and SetCamView acts at once, so several checks follow it without a step. Inputs and view
// settings are static, which is why the tests set the view they need first.
TEST_F(FlightFixture, TheChaseViewAtRestIsExactlyTheNormalFieldOfView) {
    Player::SetCamView(CameraView::ThirdPerson);
    Steps(20);
    EXPECT_FLOAT_EQ(player->FinalFOVFrac, 1.f);
    EXPECT_FLOAT_EQ(player->PlayerCamera->fieldOfView, player->NormalFOV);
    EXPECT_FLOAT_EQ(player->FighterCamera->fieldOfView, player->NormalFighterFOV);
    EXPECT_EQ(player->PlayerCamera->transform()->Parent(), player->ThrdPerCamPos);
}

TEST_F(FlightFixture, BrakingNarrowsTheViewAndTheCockpitKeepsItsFloor) {
    Player::SetCamView(CameraView::ThirdPerson);
    InputControls::UserAccBrake = -1;
    // 400 steps are 8 s, long enough for the gradual narrowing to settle at 0.8 of the normal
    // angle within the tolerance.
    Steps(400);
    EXPECT_NEAR(player->PlayerCamera->fieldOfView, 0.8f * player->NormalFOV, 1e-3);
    Player::SetCamView(CameraView::Cockpit);
    player->OtherFOV = 0.5f;  // deeper than any factor reaches: the cockpit stops at 0.7
    InputControls::UserAccBrake = 0;
    // With no lerp speed the 0.5 set above is not pulled back towards its usual value during the
    // single step, so the result shows the floor and not a passing value.
    player->OtherFOVLerpSpeed = 0;
    Steps(1);
    EXPECT_NEAR(player->PlayerCamera->fieldOfView, 0.7f * player->NormalCockpitFOV, 1e-4);
    EXPECT_FLOAT_EQ(player->CockpitPlane->transform()->LocalScale().x, 1.f);  // never shrinks
}

TEST_F(FlightFixture, TheCockpitOverlayFitsTheScreenShape) {
    struct Case {
        float aspect;
        // The switch lies between 1.78 and 1.8: a 16:9 screen (1.78) gets the smaller overlay,
        // while 1.8 already gets the same one as 2.
        engine::Vec3 scale;
    } cases[] = {{2.f, {1.6f, 0.9f, 1}}, {1.78f, {1.4f, 0.8f, 1}}, {1.8f, {1.6f, 0.9f, 1}}};
    for (const Case& c : cases) {
        // The aspect has to be set before SetCamView, since the scale is checked right after that
        // call with no step in between.
        Player::ScreenAspect = c.aspect;
        Player::SetCamView(CameraView::Cockpit);
        EXPECT_EQ(player->CockpitRenderer->LocalScale(), c.scale) << c.aspect;
        EXPECT_TRUE(player->CockpitPlane->ActiveSelf());
        EXPECT_EQ(player->PlayerCamera->transform()->Parent(), player->MyFighter->transform());
    }
}

TEST_F(FlightFixture, TheCameraChoiceIsStoredAndUsedAtTheNextSpawn) {
    Player::SetCamView(CameraView::ThirdPerson);
    // The toggle as a player would use it: the view is ThirdPerson here, so this picks Cockpit,
    // which is stored as 2.
    Player::SetCamView(Player::GetCamView() == CameraView::Cockpit ? CameraView::ThirdPerson : CameraView::Cockpit);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("CamView", 0), 2);
    player->ResetFromDataBase(Data(0), {0, 300, -900});
    // PlayerPref is not a view of its own; it resolves to the stored choice, here Cockpit.
    Player::SetCamView(CameraView::PlayerPref);
    EXPECT_EQ(Player::GetCamView(), CameraView::Cockpit);

    Player::SetCamView(CameraView::FarCamera);  // above 9: not stored
    EXPECT_EQ(TarvikAnalytics::GetTagInt("CamView", 0), 2);

    TarvikAnalytics::SetTag("CamView", 7);  // out of range: the chase view
    player->ResetFromDataBase(Data(0), {0, 300, -900});
    Player::SetCamView(CameraView::PlayerPref);
    EXPECT_EQ(Player::GetCamView(), CameraView::ThirdPerson);
}

TEST_F(FlightFixture, TheFarViewWithoutItsRigParksTheCamera) {
    player->FarAnimTrans->Parent()->gameObject()->SetActive(true);
    // The far anchor is moved under a holder that is then switched off, which makes it inactive in
    // the hierarchy. The camera must not hang from an inactive parent, so SetCamView puts it
    // beside the player, under the player's own parent.
    player->FarAnimTrans->SetParent(nullptr, true);
    auto* holder = engine::GameObject::Create("Holder");
    player->FarAnimTrans->SetParent(holder->transform(), true);
    holder->SetActive(false);
    Player::SetCamView(CameraView::FarCamera);
    EXPECT_EQ(player->PlayerCamera->transform()->Parent(), player->transform()->Parent());
}

TEST_F(FlightFixture, TheTurnRollFollowsOnlyWithAPositiveRate) {
    Player::SetCamView(CameraView::ThirdPerson);
    InputControls::Axis = {-0.35f, 0};
    // The same turn is flown twice. A zero rate must leave the roll at exactly 0, so the negative
    // roll later comes from the rate and not from the turn alone.
    player->FastCamRollYAngle = 0;
    Steps(100);
    EXPECT_FLOAT_EQ(player->FastCamRoll, 0.f);
    player->FastCamRollYAngle = 3;
    Steps(100);
    EXPECT_LT(player->FastCamRoll, 0.f);  // heading grows in a right turn: previous − current < 0
}

TEST_F(FlightFixture, TheChaseCameraFollowsTheAircraftNotTheEvasiveRoll) {
    Player::SetCamView(CameraView::ThirdPerson);
    Steps(5);
    const engine::Quat calm = player->ThrdPerCamPos->Rotation();
    // Rolls just the visible model, as the evasive manoeuvre does. The chase anchor must stay
    // within half a degree, or the whole view would spin with the model.
    player->MyFighter->FighterModel->SetLocalEulerAngles({0, 0, 120});
    Steps(1);
    const engine::Quat rolled = player->ThrdPerCamPos->Rotation();
    EXPECT_LT(engine::QuatUtil::Angle(calm, rolled), 0.5f);
}

TEST_F(FlightFixture, TheEvasiveRollSpendsTheEnergyAndSpinsTheModelOnce) {
    // Half the energy is not enough: the call starts nothing and takes nothing.
    MissionState::EvadeEnergy = 0.5f;
    player->Fighters->SpecialManouver(1);
    EXPECT_EQ(player->Fighters->Evading, 0);
    EXPECT_FLOAT_EQ(MissionState::EvadeEnergy, 0.5f);

    MissionState::EvadeEnergy = 1;
    player->Fighters->EvadeTime = 1;
    // A straight curve makes the angle proportional to time. 13 steps are 0.26 s, so the roll is
    // about -94 degrees, read back as 266 and inside the tolerance of 8 around 270.
    player->Fighters->curvEvade = engine::Curve::Linear(0, 0, 1, 1);
    player->Fighters->SpecialManouver(1);
    EXPECT_FLOAT_EQ(MissionState::EvadeEnergy, 0);
    EXPECT_EQ(player->Fighters->Evading, 1);
    Steps(13);  // a quarter of a second: a quarter turn, −90° about the forward axis
    EXPECT_NEAR(player->MyFighter->FighterModel->LocalEulerAngles().z, 270.f, 8.f);
    Steps(12);  // half way
    EXPECT_NEAR(player->MyFighter->FighterModel->LocalEulerAngles().z, 180.f, 8.f);
    // 55 steps in total, 1.1 s, is past the EvadeTime of 1, so the roll has ended and the model is
    // level again.
    Steps(30);
    EXPECT_EQ(player->Fighters->Evading, 0);
    EXPECT_NEAR(player->MyFighter->FighterModel->LocalEulerAngles().z, 0.f, 1e-3);
}

TEST_F(FlightFixture, TheSpectatorFollowsTheFirstPresentAircraftWhenItsOwnIsGone) {
    // Builds an AI aircraft at a point and registers it with the mission, which is where the
    // spectator can find a replacement.
    auto unit = [&](const char* name, engine::Vec3 pos) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* u = go->AddComponent<AIForce>();
        u->ResetFromDataBase(FORCE_KIND::Air, std::make_shared<Pilot>(name, name, 1, PILOT::AI, AI_MODE::None),
                             std::make_shared<InstrumentProps>());
        mm->AddUnit(u, true);
        return u;
    };
    AIForce* a = unit("Alpha", {0, 100, 0});
    AIForce* b = unit("Bravo", {500, 100, 0});
    FreeInspectorCamera* cam = player->FreeCamera;
    cam->gameObject()->SetActive(true);
    cam->SetAirForce(b);
    EXPECT_EQ(cam->ShownName, "Bravo");
    EXPECT_EQ(cam->ShownColor, cam->colEnemy);
    engine::Destroy(b->gameObject());
    // Two frames let the destruction take effect and the camera choose again. Alpha is the
    // remaining unit made here.
    Frames(2);
    EXPECT_EQ(cam->MyAirForce.Get(), a);
    EXPECT_EQ(cam->ShownName, "Alpha");
    // Alpha was never rotated, so the camera's offset applies along the world axes. Its x part is
    // not used.
    const engine::Vec3 expected = engine::Vec3(0, 100, 0) + engine::Vec3(0, cam->pos.y, cam->pos.z);
    EXPECT_NEAR(glm::length(cam->transform()->Position() - expected), 0.f, 1e-3);
    cam->SetAirForce(nullptr);  // a ship or a crash killed the player
    EXPECT_EQ(cam->ShownName, "");
}

// In a dogfight the camera moves to the side of the aircraft where the locked
// enemy shows on screen; near the middle it stays where it was.
TEST_F(FlightFixture, TheDogfightCameraTakesTheSideOfTheLockedEnemy) {
    Player::SetCamView(CameraView::ThirdPerson);
    Steps(2);
    auto* go = engine::GameObject::Create("Enemy");
    auto* enemy = go->AddComponent<AIForce>();
    enemy->ResetFromDataBase(FORCE_KIND::Air, std::make_shared<Pilot>("E", "E", 1, PILOT::AI, AI_MODE::None),
                             std::make_shared<InstrumentProps>());
    player->LockedEnemy = enemy;
    const engine::Vec3 right = player->MyFighter->DFCAnchorLocal(0), left = player->MyFighter->DFCAnchorLocal(1);
    // With equal anchors each case would pass whatever side was chosen.
    ASSERT_NE(right, left) << "the rig has two dogfight anchors";
    const engine::Transform* cam = player->PlayerCamera->transform();
    struct Case {
        const char* where;
        // At 400 m ahead, 150 m across is about 21 degrees off the centre of the view and 5 m is
        // under 1 degree.
        float across;  // metres to the camera's right at 400 m ahead
        float dfc;
        engine::Vec3 start, expected;
    } cases[] = {
        {"right of the view", 150, 0.5f, left, right},
        {"left of the view", -150, 0.5f, right, left},
        {"near the middle keeps the side", 5, 0.5f, left, left},
        {"no dogfight yet", 150, 0.f, left, left},
    };
    for (const Case& c : cases) {
        // The place is worked out again for each case from the camera's present pose, because
        // CameraLerp_Step may move the camera.
        go->transform()->SetPosition(cam->Position() + cam->Forward() * 400.f + cam->Right() * c.across);
        player->DFCPercent = c.dfc;
        // The first two cases start on the opposite side, so a pass needs a real change; the last
        // two start on the left and must stay there.
        player->DesCamDFCPos = c.start;
        player->CameraLerp_Step();
        EXPECT_EQ(player->DesCamDFCPos, c.expected) << c.where;
    }
    player->LockedEnemy = nullptr;
    player->DesCamDFCPos = left;
    player->DFCPercent = 0.5f;
    player->CameraLerp_Step();
    EXPECT_EQ(player->DesCamDFCPos, left) << "no locked enemy: unchanged";
}
