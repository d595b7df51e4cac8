// The flight model step by step against hand-computed values.
#include <gtest/gtest.h>

#include "aircraft/FlightFixture.h"
#include "engine/physics/TriggerCollider.h"
#include "menus/GUIManager.h"
#include "profile/GameClient.h"

using engine::Mathf;
using testsupport::FlightFixture;

namespace {
float Deg2Rad(float d) { return d * Mathf::Deg2Rad; }
}  // namespace

TEST_F(FlightFixture, OneStepOfRollBanksAndTurnsByTheFormulas) {
    InputControls::Axis = {-0.35f, 0};
    Steps(1);
    // Roll 4 × 0.02 × −0.35 × 50 = −1.4°, then 4 % of the way back to level.
    EXPECT_NEAR(player->BankAngle(), -1.4f * 0.96f, 1e-3);
    // Turn 0.02 × (−1.4) × RotSpeed × (−50) = 1.4 × 0.012 degrees to the right.
    EXPECT_NEAR(Heading(), 1.4f * 0.012f, 1e-4);
}

TEST_F(FlightFixture, AHeldStickSettlesToASteadyBankAndReleasingLevelsOut) {
    InputControls::Axis = {-0.35f, 0};
    Steps(500);
    // Fixed point of b = 0.96 (b − 1.4): about 100 × Axis.x.
    EXPECT_NEAR(player->BankAngle(), -33.6f, 0.05f);
    const float h0 = Heading();
    Steps(50);
    EXPECT_GT(Mathf::DeltaAngle(h0, Heading()), 5.f);  // turning right

    InputControls::Axis = {0, 0};
    Steps(17);  // about a third of a second halves the bank
    EXPECT_NEAR(player->BankAngle(), -33.6f * std::pow(0.96f, 17.f), 0.05f);
    Steps(400);
    EXPECT_NEAR(player->BankAngle(), 0.f, 1e-3);
    const float h1 = Heading();
    Steps(50);
    EXPECT_NEAR(Mathf::DeltaAngle(h1, Heading()), 0.f, 1e-3);  // no bank, no turn
}

TEST_F(FlightFixture, FullStickStopsAtTheBankClamp) {
    InputControls::Axis = {-1, 0};
    Steps(400);
    // 90 is the clamp before the level-out of the step: 90 × 0.96 after it.
    EXPECT_NEAR(player->BankAngle(), -86.4f, 0.05f);
}

TEST(Throttle, TheParabolaPassesThroughMinOneAndMax) {
    struct Case {
        float u, factor;
    } cases[] = {{-1, 0.5f}, {0, 1}, {1, 2}, {0.5f, 1.4375f}, {-0.5f, 0.6875f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Player::ThrottleFactor(c.u), c.factor) << c.u;
}

TEST_F(FlightFixture, SpeedChasesTheTargetWithBoundedRates) {
    struct Case {
        float start, uab, after;
    } cases[] = {
        {0, 0, 0.6f},            // far below: + Acceleration × 10 × 1 per second
        {300, 0, 299.6f},        // far above: − BrakeAcc per second
        {99, 0, 99.02f},         // near: rate 1 per second
        {199, 1, 199.02f},       // accelerate: target 2 × 100
        {49, -1, 49.02f},        // brake: target 0.5 × 100
    };
    for (const Case& c : cases) {
        player->Speed = c.start;
        InputControls::UserAccBrake = c.uab;
        Steps(1);
        EXPECT_NEAR(player->Speed, c.after, 1e-3) << c.start;
    }
}

TEST_F(FlightFixture, ThePlayerMovesAlongItsNoseAtItsSpeed) {
    player->Speed = 100;
    const engine::Vec3 p0 = player->transform()->Position();
    Steps(1);
    const engine::Vec3 p1 = player->transform()->Position();
    EXPECT_NEAR(p1.z - p0.z, 0.02f * 100, 1e-3);  // heading for the centre: +z
    EXPECT_NEAR(p1.x - p0.x, 0.f, 1e-4);
}

TEST_F(FlightFixture, PitchAuthorityFadesAtTheSteepestClimb) {
    const float maxClimb = std::asin(0.99f) * Mathf::Rad2Deg;
    SetClimb(maxClimb);
    InputControls::Axis = {0, -1};  // stick back: nose up
    Steps(1);
    EXPECT_NEAR(ClimbSine(), 0.99f, 1e-4);

    SetClimb(30);
    Steps(1);
    // pitch = −1 × (0.99 − 0.5) / 0.99, times PitchSpeed 1.2 degrees.
    const float pitch = -1.f * (0.99f - 0.5f) / 0.99f * 1.2f;
    EXPECT_NEAR(ClimbSine(), std::sin(Deg2Rad(30 - pitch)), 2e-4);
}

TEST_F(FlightFixture, AboveTheCeilingTheNoseIsPushedDown) {
    player->transform()->SetPosition({0, 900, 0});  // 100 above: the excess counts up to 50
    SetClimb(30);
    InputControls::Axis = {0, 0};
    Steps(1);
    // pitch = 0.02 × 0.5 × 10 × 50 = 5, times PitchSpeed 1.2 degrees down.
    EXPECT_NEAR(ClimbSine(), std::sin(Deg2Rad(30 - 6)), 2e-4);

    player->transform()->SetPosition({0, 700, 0});  // below the ceiling: no push
    SetClimb(30);
    Steps(1);
    EXPECT_NEAR(ClimbSine(), 0.5f, 2e-4);
}

TEST_F(FlightFixture, ThePhasesRunInTheirOrder) {
    Steps(1);
    const std::vector<std::string> expected = {"FindTarget", "Lock_DFC",       "EnemyLocked", "AntiDFC",
                                               "Roll",       "Pitch",          "CameraLerp",  "Flaps",
                                               "SpecialEffects", "Kinematics", "HealthRecover", "Cockpit",
                                               "Late"};
    std::vector<std::string> got(player->LastStepPhases.begin(), player->LastStepPhases.end());
    EXPECT_EQ(got, expected);
}

TEST_F(FlightFixture, OnlyTheOpeningGlideRunsBeforeTheStrike) {
    GameManager::GameMode = GameMODE::StrikeBegining;
    const engine::Vec3 p0 = player->transform()->Position();
    InputControls::Axis = {-1, 1};
    Steps(10);
    const engine::Vec3 p1 = player->transform()->Position();
    EXPECT_NEAR(p1.z - p0.z, 10 * 0.02f * 0.1f * 100, 1e-3);
    EXPECT_NEAR(player->BankAngle(), 0.f, 1e-6);

    GameManager::GameMode = GameMODE::Hangar;
    Steps(10);
    const engine::Vec3 p2 = player->transform()->Position();
    EXPECT_EQ(p2, p1);
}

TEST_F(FlightFixture, SmokeAndFireFollowTheHealth) {
    auto smoke = [&] { return MyFighter().Smokes[0].Rate; };
    auto fire = [&] { return MyFighter().Fires[0].Rate; };
    ASSERT_EQ(MyFighter().Smokes.size(), 1u);
    player->ApplyDamage(nullptr, nullptr, 40, -1);  // 60 %
    EXPECT_FLOAT_EQ(smoke(), 0);
    EXPECT_FLOAT_EQ(fire(), 0);
    player->ApplyDamage(nullptr, nullptr, 20, -1);  // 40 %
    EXPECT_NEAR(smoke(), 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(fire(), 0);
    player->ApplyDamage(nullptr, nullptr, 20, -1);  // 20 %
    EXPECT_NEAR(smoke(), 0.8f, 1e-5);
    EXPECT_NEAR(fire(), 0.6f, 1e-5);
    player->RecoverHealth(20);  // back to 40 %: the fire drops, the smoke stays
    EXPECT_NEAR(fire(), 0.2f, 1e-5);
    EXPECT_NEAR(smoke(), 0.8f, 1e-5);
    player->RecoverHealth(30);  // 70 %
    EXPECT_NEAR(smoke(), 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(fire(), 0);
    player->RecoverHealth(1000);
    EXPECT_FLOAT_EQ(player->Hitpoint, 100);
}

TEST_F(FlightFixture, HealthRecoversOnlyInCareerMissions) {
    player->ApplyDamage(nullptr, nullptr, 50, -1);
    MissionState::OperationUID = 1;
    Steps(150);
    EXPECT_FLOAT_EQ(player->Hitpoint, 50);
    MissionState::OperationUID = 0;
    Steps(150);  // 3 s: a tick each time more than a second has passed
    EXPECT_GE(player->Hitpoint, 55);
    EXPECT_LE(player->Hitpoint, 65);
}

// The flame grows with the speed above cruise and goes out well below it,
// never turning inside out.
TEST_F(FlightFixture, AfterburnerLengthFollowsTheSpeedAndNeverTurnsNegative) {
    ASSERT_FALSE(MyFighter().AfterBurners.empty());
    auto length = [&](float speed) {
        player->Speed = speed;
        InputControls::Axis = {0, 0};
        player->SpecialEffects_Step();
        return MyFighter().AfterBurners[0]->LocalScale().y;
    };
    const Fighter& f = MyFighter();
    EXPECT_NEAR(length(100), f.AftMin, f.AftMin * 0.1f + 1e-4) << "cruise: AftMin, up to 10 % flicker";
    EXPECT_NEAR(length(200), f.AftMltply, f.AftMltply * 0.1f + 1e-4) << "twice cruise: AftMltply";
    EXPECT_GT(length(150), length(100) * 1.05f);
    for (float slow : {60.f, 10.f, 0.f}) {
        EXPECT_EQ(length(slow), 0.f) << slow;
        EXPECT_GE(MyFighter().AfterBurnerTint.r, 0.f) << slow;
        EXPECT_GE(MyFighter().AfterBurnerTint.a, 0.f) << slow;
    }
}

TEST_F(FlightFixture, SpawningFacesTheCentreLevelAtFullHealthAndZeroSpeed) {
    MyFighter().FighterModel->SetLocalEulerAngles({0, 0, 40});
    player->Speed = 80;
    player->ApplyDamage(nullptr, nullptr, 30, -1);
    player->ResetFromDataBase(Data(1), {900, 250, 0});
    EXPECT_EQ(Player::FighterUID, 1);
    EXPECT_FLOAT_EQ(player->Hitpoint, 100);
    EXPECT_FLOAT_EQ(player->Speed, 0);
    EXPECT_NEAR(Heading(), 270.f, 1e-3);  // looking along −x toward the centre
    EXPECT_NEAR(ClimbSine(), 0.f, 1e-6);
    EXPECT_NEAR(player->MyFighter->FighterModel->LocalEulerAngles().z, 0.f, 1e-4);
    EXPECT_FLOAT_EQ(player->MyFighter->NormalSpeed, 100);
    EXPECT_EQ(player->MyPilot->PilotMode, PILOT::Player);
    EXPECT_FALSE(player->MyAIProps->CanEvade);
    EXPECT_TRUE(player->MyAIProps->HasMissile);
    EXPECT_FALSE(player->MyAIProps->Has4Missile);
}

TEST_F(FlightFixture, BadIdsFromAPeerFallBackToAValidFighter) {
    SharedPlayerData d = Data(7);  // no such fighter
    player->ResetFromDataBase(d, {0, 300, -900});
    EXPECT_EQ(Player::FighterUID, 0);
    EXPECT_TRUE(Reported({"bad fighter or weapon id"}));
    d = Data(1);
    d.slot2 = 99;  // no such missile
    player->ResetFromDataBase(d, {0, 300, -900});
    EXPECT_EQ(Player::Slot2UID, -1);
}

TEST_F(FlightFixture, AGroundUnitsBodyKillsThePlayer) {
    auto* go = engine::GameObject::Create("Tank");
    auto* tank = go->AddComponent<Instrument>();
    tank->Kind = FORCE_KIND::Ground;
    go->transform()->SetPosition(player->transform()->Position());
    auto* vol = go->AddComponent<engine::TriggerCollider>();
    vol->shape = engine::TriggerShape::Sphere(3);
    app->triggerPass = [](double) { engine::TriggerCollider::RunTriggerPass(); };
    GameManager::GameMode = GameMODE::Hangar;  // hold the aircraft still
    Steps(1);
    EXPECT_TRUE(player->IsDead);
    EXPECT_FALSE(player->gameObject()->ActiveSelf());
    ASSERT_EQ(MissionRoster::DeathReports.size(), 1u);
}

namespace {
// The player's pilot carries the profile's name as the screens show it,
// right-to-left names shaped, never the server's user name.
TEST_F(FlightFixture, ThePilotIsNamedAfterTheProfileAsShown) {
    GameManager::Client = std::make_unique<GameClient>();
    GameManager::Client->name = "خلبان 7";
    player->ResetFromDataBase(Data(0), {0, 300, -900});
    ASSERT_TRUE(player->MyPilot);
    EXPECT_EQ(player->MyPilot->Name, GUIManager::LangFix("خلبان 7"));
    EXPECT_NE(player->MyPilot->Name, GameClient::MainUsername());
    GameManager::Client.reset();
}
}  // namespace
