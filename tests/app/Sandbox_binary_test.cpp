// The flight sandbox end to end, headless: a scripted stick turns and climbs
// the fighter, the same seed and input give the same flight to the last bit,
// and a bad level is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/GameRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The stick script is written after the base set-up because std::ofstream creates no folders, so
// dir must already exist when the file is opened.
class SandboxRun : public testsupport::GameRun {
protected:
    SandboxRun() : GameRun("skylance-sandbox-") {}
    void SetUp() override {
        GameRun::SetUp();
        // Full right stick from 1 to 4 s, then stick back from 5 to 6 s. The second of centred
        // stick between them keeps the turn and the climb apart.
        std::ofstream(dir / "stick.jsonl") << "{\"t\":1, \"axis\":\"Horizontal\", \"value\":1}\n"
                                              "{\"t\":4, \"axis\":\"Horizontal\", \"value\":0}\n"
                                              "{\"t\":5, \"axis\":\"Vertical\", \"value\":-1}\n"
                                              "{\"t\":6, \"axis\":\"Vertical\", \"value\":0}\n";
    }
    std::string Stick() const { return " --input '" + (dir / "stick.jsonl").string() + "'"; }
};
}  // namespace

TEST_F(SandboxRun, AScriptedStickTurnsAndClimbsTheFighter) {
    json straight = Run("--sandbox 2 --seed 9 --seconds 8");
    // Only this run names a weather, so the test also covers the level:weather form; seed and
    // length match the straight run.
    json flown = Run("--sandbox 2:Rain --seed 9 --seconds 8" + Stick());
    ASSERT_TRUE(straight["flight"].is_object());
    ASSERT_TRUE(flown["flight"].is_object());
    EXPECT_EQ(straight["mode"], "Strike");
    EXPECT_EQ(straight["scene"], "Level 2");
    EXPECT_EQ(straight["errors"], 0);
    EXPECT_NEAR(straight["flight"]["heading"].get<double>(), 0.0, 1e-3);  // spawned heading for the centre
    EXPECT_GT(straight["flight"]["speed"].get<double>(), 1.0);
    // Three seconds of right stick at 0.35 bank about 34° and turn right.
    const double heading = flown["flight"]["heading"].get<double>();
    // The two bounds together fix the direction: a left turn of 30 degrees fails one of them,
    // whether it is reported as -30 or as 330.
    EXPECT_GT(heading, 20.0);
    EXPECT_LT(heading, 180.0);
    // A second of stick back: nose up, and the fighter has climbed.
    EXPECT_GT(flown["player"]["position"][1].get<double>(), straight["player"]["position"][1].get<double>() + 20);
    EXPECT_EQ(flown["flight"]["targets"], 4);
    EXPECT_DOUBLE_EQ(flown["player"]["hit_points"].get<double>(), flown["flight"]["health"].get<double>());
}

TEST_F(SandboxRun, TheSameSeedAndInputGiveTheSameFlight) {
    json a = Run("--sandbox 3 --seed 4 --seconds 6" + Stick());
    // Whatever the first run saved is removed, so the second starts from the same state and has
    // only the seed and the input to go by.
    fs::remove_all(dir / "data");
    json b = Run("--sandbox 3 --seed 4 --seconds 6" + Stick());
    // A control run without the stick. If the game ignored its input, the two equal flights would
    // prove nothing, so this hash has to differ.
    json straight = Run("--sandbox 3 --seed 4 --seconds 6");
    ASSERT_TRUE(a["player"].is_object());
    EXPECT_EQ(a["player"].dump(), b["player"].dump());
    // The fingerprint of every step's position, rotation and speed, bit for bit.
    EXPECT_GT(a["flight"]["trajectory_steps"].get<int>(), 250);
    EXPECT_EQ(a["flight"]["trajectory_hash"], b["flight"]["trajectory_hash"]);
    EXPECT_EQ(a["flight"].dump(), b["flight"].dump());
    EXPECT_NE(a["flight"]["trajectory_hash"], straight["flight"]["trajectory_hash"]);
}

// The runs share one data folder, so their order matters: the first must find no stored camera,
// the keyed one stores the cockpit, and the one after it reads that back. The report gives the
// view as a number, 1 for chase and 2 for cockpit.
TEST_F(SandboxRun, TheCameraKeySwitchesToTheCockpitAndTheFlagDoesNotStoreTheChoice) {
    std::ofstream(dir / "camera.jsonl") << "{\"t\":1, \"key\":\"c\", \"down\":true}\n"
                                           "{\"t\":1.1, \"key\":\"c\", \"down\":false}\n";
    json chase = Run("--sandbox 2 --seconds 2");
    json keyed = Run("--sandbox 2 --seconds 2 --input '" + (dir / "camera.jsonl").string() + "'");
    EXPECT_EQ(chase["flight"]["camera"], 1);
    EXPECT_EQ(keyed["flight"]["camera"], 2);
    // The key stores the choice; the next run starts in the cockpit.
    EXPECT_EQ(Run("--sandbox 2 --seconds 1")["flight"]["camera"], 2);
    // Forgets the cockpit stored by the key. The next run gets the cockpit from its flag, and the
    // run after that must be back at 1, which shows the flag was not saved.
    fs::remove_all(dir / "data");
    EXPECT_EQ(Run("--sandbox 2 --seconds 1 --camera cockpit")["flight"]["camera"], 2);
    EXPECT_EQ(Run("--sandbox 2 --seconds 1")["flight"]["camera"], 1);
    EXPECT_EQ(Exec("--sandbox 2 --seconds 1 --camera wing"), 2);
    EXPECT_EQ(Exec("--seconds 1 --camera cockpit"), 2);
}

TEST_F(SandboxRun, TheReportCountsTheDrawCallsOfTheChaseAndCockpitViews) {
    json chase = Run("--sandbox 2 --seconds 2");
    json cockpit = Run("--sandbox 2 --seconds 2 --camera cockpit");
    ASSERT_TRUE(chase["render"].is_object());
    // The chase view adds the camera that draws the own model.
    EXPECT_EQ(chase["render"]["cameras"], 2);
    EXPECT_EQ(cockpit["render"]["cameras"], 1);
    EXPECT_GT(chase["render"]["draw_calls"].get<int>(), 10);
    EXPECT_GT(chase["render"]["frames_measured"].get<int>(), 50);
    EXPECT_GE(chase["render"]["frame_build_ms"].get<double>(), 0.0);
    EXPECT_EQ(chase["errors"], 0);
    EXPECT_EQ(cockpit["errors"], 0);
}

TEST_F(SandboxRun, ABadLevelOrWeatherIsRefused) {
    EXPECT_EQ(Exec("--sandbox 9 --seconds 1"), 2);
    EXPECT_EQ(Exec("--sandbox 0 --seconds 1"), 2);
    EXPECT_EQ(Exec("--sandbox 2:Fog --seconds 1"), 2);
    // The accepted weather shows that a suffix is allowed, so Fog is refused for its name.
    EXPECT_EQ(Exec("--sandbox 2:Night --seconds 1"), 0);
}

TEST_F(SandboxRun, AnAutopilotBattleScoresOnBothSidesReproduciblyAndStaysFinite) {
    const std::string args = "--sandbox 2 --enemies 8 --allies 7 --autopilot --seconds 60 --seed 7";
    json a = Run(args);
    // The data folder is not cleared between the two runs, so equal battles also show that nothing
    // the first one saved has an influence.
    json b = Run(args);
    ASSERT_TRUE(a["battle"].is_object());
    EXPECT_EQ(a["battle"], b["battle"]);
    EXPECT_EQ(a["battle"]["non_finite"], 0);
    EXPECT_GT(a["battle"]["teams"]["0"]["kills"].get<int>(), 0);
    EXPECT_GT(a["battle"]["teams"]["1"]["kills"].get<int>(), 0);
    EXPECT_GT(a["battle"]["weapons"]["gun"]["hits"].get<int>(), 0);
    EXPECT_GT(a["battle"]["weapons"]["missile"]["shots"].get<int>(), 0);
    EXPECT_EQ(a["errors"], 0);
}

TEST_F(SandboxRun, BattleFlagsNeedTheSandboxAndFitTheAirSlots) {
    EXPECT_NE(Exec("--enemies 3"), 0);
    // Both counts are well-formed numbers, but together they ask for 50 aircraft.
    EXPECT_NE(Exec("--sandbox 2 --enemies 30 --allies 20"), 0);
    EXPECT_NE(Exec("--sandbox 2 --enemies x"), 0);
}
