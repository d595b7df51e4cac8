// The flight sandbox end to end, headless: a scripted stick turns and climbs
// the fighter, the same seed and input give the same flight to the last bit,
// and a bad level is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
class SandboxRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("skylance-sandbox-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "stick.jsonl") << "{\"t\":1, \"axis\":\"Horizontal\", \"value\":1}\n"
                                              "{\"t\":4, \"axis\":\"Horizontal\", \"value\":0}\n"
                                              "{\"t\":5, \"axis\":\"Vertical\", \"value\":-1}\n"
                                              "{\"t\":6, \"axis\":\"Vertical\", \"value\":0}\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    int Exec(const std::string& args) {
        std::string cmd = "'" + std::string(SKYLANCE_BINARY_DIR) + "/bin/skylance' --headless --data-dir '" +
                          (dir / "data").string() + "' " + args + " >'" + (dir / "out.log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    json Run(const std::string& args) {
        fs::path report = dir / "report.json";
        fs::remove(report);
        EXPECT_EQ(Exec(args + " --report '" + report.string() + "'"), 0) << args;
        std::ifstream in(report);
        if (!in) return json();
        return json::parse(in);
    }
    std::string Stick() const { return " --input '" + (dir / "stick.jsonl").string() + "'"; }
};
}  // namespace

TEST_F(SandboxRun, AScriptedStickTurnsAndClimbsTheFighter) {
    json straight = Run("--sandbox 2 --seed 9 --seconds 8");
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
    EXPECT_GT(heading, 20.0);
    EXPECT_LT(heading, 180.0);
    // A second of stick back: nose up, and the fighter has climbed.
    EXPECT_GT(flown["player"]["position"][1].get<double>(), straight["player"]["position"][1].get<double>() + 20);
    EXPECT_EQ(flown["flight"]["targets"], 4);
    EXPECT_DOUBLE_EQ(flown["player"]["hit_points"].get<double>(), flown["flight"]["health"].get<double>());
}

TEST_F(SandboxRun, TheSameSeedAndInputGiveTheSameFlight) {
    json a = Run("--sandbox 3 --seed 4 --seconds 6" + Stick());
    fs::remove_all(dir / "data");
    json b = Run("--sandbox 3 --seed 4 --seconds 6" + Stick());
    ASSERT_TRUE(a["player"].is_object());
    EXPECT_EQ(a["player"].dump(), b["player"].dump());
    EXPECT_EQ(a["flight"].dump(), b["flight"].dump());
}

TEST_F(SandboxRun, ABadLevelOrWeatherIsRefused) {
    EXPECT_EQ(Exec("--sandbox 9 --seconds 1"), 2);
    EXPECT_EQ(Exec("--sandbox 0 --seconds 1"), 2);
    EXPECT_EQ(Exec("--sandbox 2:Fog --seconds 1"), 2);
    EXPECT_EQ(Exec("--sandbox 2:Night --seconds 1"), 0);
}
