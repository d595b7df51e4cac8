/*
 * Puts one aircraft in flight by filling the global state the flight code reads, and sets those
 * globals back after the test. The order in SetUp matters: storage and input come first, then the
 * database and the mission state, and the player is built last because its reset starts from that
 * data. A test then moves time forward with Steps and reads the attitude through Heading and
 * ClimbSine.
 */
#pragma once
// The player's aircraft on a small database of our own: one fighter of cruise
// speed 100, health 100, recovery 5 per second; the stand-in rig; steps of
// 0.02 s; input from an injected engine input.
#include <cmath>
#include <memory>

#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerRig.h"
#include "database/CommonDB.h"
#include "engine/app/AppFixture.h"
#include "engine/math/Random.h"
#include "engine/platform/InputState.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "flow/GameManager.h"
#include "core/MissionState.h"
#include "forces/MissionRoster.h"
#include "services/TarvikAnalytics.h"

namespace testsupport {

class FlightFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The kernel is given the addresses of this fixture's members, so a test can fill the
        // input directly.
        engine::Kernel().storage = &store;
        engine::Kernel().input = &input;
        TarvikAnalytics::Reset();
        // Both functions hand the text back unchanged and never report failure.
        TarvikAnalytics::Encrypt = [](const std::string& s) -> std::optional<std::string> { return s; };
        TarvikAnalytics::Decrypt = [](const std::string& s) -> std::optional<std::string> { return s; };
        CommonDB::Reset();
        CommonDB::FighterSpeedMltplyr = 1;
        FighterData f;
        f.UID = 0;
        f.Name = "Test";
        f.Speed = 100;
        f.Radar = 1000;
        f.Health = 100;
        f.RecoverPerSec = 5;
        // Two equal rows that differ only in their UID, so switching fighters does not change the
        // figures.
        CommonDB::Fighters = {f, f};
        CommonDB::Fighters[1].UID = 1;
        CommonDB::Missiles.resize(15);
        InputData in;
        in.DeadZone = 0;
        in.Sensitivity = 1;
        in.Smoothing = 0;
        in.Gravity = 2;
        in.FastRoll = 1;
        CommonDB::Inputs = {in, in, in, in};
        // A fixed seed, so random draws repeat from run to run.
        engine::SeedRandomGenerators(5);
        auto* gmGo = engine::GameObject::Create("GameManager");
        gm = gmGo->AddComponent<GameManager>();
        // Disabled, so the manager serves as an object to refer to while the test controls the
        // state itself.
        gm->SetEnabled(false);
        GameManager::Me = gm;
        // The units' side of a mission: its slots and death reports.
        roster_ = std::make_unique<MissionRoster>();
        mm = roster_.get();
        mm->Register();
        MissionRoster::DeathReports.clear();
        MissionState::EvadeEnergy = 1;
        MissionState::OperationUID = 1;
        InputControls::ClearOutputs();
        InputControls::InvertAxis = 1;
        InputControls::Sensitivity = 1;
        InputControls::EvadingSource = nullptr;
        Player::LevelMaxAltitude = 800;
        Player::ScreenAspect = 16.f / 9.f;
        player = PlayerRig::Build(2);
        // Needs the fighter rows filled above. The start height of 300 lies below the level's
        // ceiling of 800.
        player->ResetFromDataBase(Data(0), {0, 300, -900});
        GameManager::GameMode = GameMODE::Strike;
    }
    void TearDown() override {
        GameManager::Me = nullptr;
        GameManager::GameMode = GameMODE::Hangar;
        MissionState::OperationUID = 0;
        MissionState::EvadeEnergy = 1;
        InputControls::ClearOutputs();
        InputControls::EvadingSource = nullptr;
        // SetUp does not touch this flag, so a test that turns it on relies on this line to clear
        // it for the next one.
        InputControls::AccelerometerPresent = false;
        CommonDB::Reset();
        TarvikAnalytics::Reset();
        TarvikAnalytics::Encrypt = nullptr;
        TarvikAnalytics::Decrypt = nullptr;
        AppFixture::TearDown();
    }
    static SharedPlayerData Data(int fighter) {
        SharedPlayerData d;
        d.fighter = fighter;
        d.slot1 = 0;
        d.slot2 = 5;
        d.slot3 = -1;
        return d;
    }
    // Exactly n physics steps of 0.02 s.
    void Steps(int n) {
        // Counts physics steps, not frames: a 0.02 s frame may complete no step when rounding
        // leaves the accumulated time just short, and the loop then runs one more frame.
        const auto target = engine::Time::FixedStepCount() + static_cast<std::uint64_t>(n);
        while (engine::Time::FixedStepCount() < target) Frames(1, 0.02);
    }
    Fighter& MyFighter() { return *player->MyFighter; }
    float Heading() const { return player->transform()->EulerAngles().y; }
    // The forward vector has length 1, so its y is the sine of the climb angle: 0.5 at 30 degrees.
    float ClimbSine() const { return player->transform()->Forward().y; }
    void SetClimb(float degrees) {
        // A positive turn about x lowers the nose, hence the minus sign. Heading and bank are set
        // to 0 as well.
        player->transform()->SetRotation(engine::QuatUtil::Euler(-degrees, 0, 0));
    }

    engine::MemoryStorage store;
    engine::Input input;
    GameManager* gm = nullptr;
    std::unique_ptr<MissionRoster> roster_;
    // A plain pointer to the roster that roster_ owns.
    MissionRoster* mm = nullptr;
    Player* player = nullptr;
};

}  // namespace testsupport
