// The game's start, end to end and headless, with no server reachable:
// a new player goes to the tutorial, the profile survives a restart, a
// returning player reaches the hangar, a damaged save is kept aside.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Cipher.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
class StartTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("skylance-start-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    json Run(double seconds) {
        fs::path report = dir / "report.json";
        fs::remove(report);
        std::string cmd = "'" + std::string(SKYLANCE_BINARY_DIR) + "/bin/skylance' --headless --seed 3 --seconds " +
                          std::to_string(seconds) + " --data-dir '" + (dir / "data").string() + "' --report '" +
                          report.string() + "' >'" + (dir / "out.log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(report);
        if (!in) return json();
        return json::parse(in);
    }
    json Prefs() {
        std::ifstream in(dir / "data" / "prefs.json");
        return json::parse(in);
    }
    void WritePrefs(const json& j) { std::ofstream(dir / "data" / "prefs.json") << j.dump(); }
};

TEST_F(StartTest, NewPlayerGoesToTheTutorialAndTheProfileSurvivesARestart) {
    json first = Run(6);
    ASSERT_TRUE(first.is_object());
    // The one error: no downloaded dictionary yet, so the built-in one is used.
    EXPECT_EQ(first["errors"], 1);
    EXPECT_EQ(first["start"]["stages"].back(), "DB Load Info Done");
    EXPECT_EQ(first["start"]["sections"][1], "LoadScene:0#0#0");
    EXPECT_EQ(first["scene"], "Level 1");  // the tutorial's scene in the built-in database
    EXPECT_EQ(first["mode"], "StrikeBegining");
    ASSERT_TRUE(first["profile"].is_object());
    // The new player's Persian name is stored as typed (logical order, plain
    // letters), not in the presentation forms a label shows.
    const std::string name = first["profile"]["name"].get<std::string>();
    EXPECT_EQ(name.rfind("\u062e\u0644\u0628\u0627\u0646 ", 0), 0u) << name;
    json prefs = Prefs();
    EXPECT_TRUE(prefs["strings"].contains("ClientData"));
    EXPECT_TRUE(fs::exists(dir / "data" / "commondb.dat"));

    json second = Run(3);
    EXPECT_EQ(second["profile"], first["profile"]);
}

TEST_F(StartTest, ReturningPlayerReachesTheHangar) {
    Run(2);
    // A player with 1000 trophies skips the tutorial: give the saved profile them.
    json prefs = Prefs();
    auto plain = Cipher::Decrypt(prefs["strings"]["ClientData"].get<std::string>());
    ASSERT_TRUE(plain);
    json doc = json::parse(*plain);
    doc["score"] = 1000;
    prefs["strings"]["ClientData"] = *Cipher::Encrypt(doc.dump());
    WritePrefs(prefs);
    json run = Run(6);
    EXPECT_EQ(run["scene"], "Hangar");
    EXPECT_EQ(run["mode"], "Hangar");
    EXPECT_EQ(run["start"]["section"], "Home");
    EXPECT_EQ(run["start"]["splash_screen"], false);
    EXPECT_EQ(run["profile"]["score"], 1000);
    // No downloaded dictionary, and the terrain-picture fetch at the hangar with no server to ask.
    EXPECT_EQ(run["errors"], 2);
}

TEST_F(StartTest, DamagedSaveIsKeptAsideAndTheDefaultProfileUsed) {
    json first = Run(2);
    json prefs = Prefs();
    prefs["strings"]["ClientData"] = "this is not a saved profile";
    WritePrefs(prefs);
    json run = Run(2);
    EXPECT_GE(run["errors"].get<int>(), 1);  // the damaged save is reported
    EXPECT_EQ(run["profile"]["gold"], first["profile"]["gold"]);  // the default profile's gold
    json after = Prefs();
    EXPECT_EQ(after["strings"]["ClientDataDamaged"], "this is not a saved profile");
}

// The local database written at the first start, decrypted, edited and stored again.
void EditLocalDatabase(const fs::path& file, const std::function<std::string(std::string)>& edit) {
    std::ifstream in(file);
    std::string enc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto plain = Cipher::Decrypt(enc);
    ASSERT_TRUE(plain) << file;
    std::ofstream(file, std::ios::trunc) << *Cipher::Encrypt(edit(*plain));
}

TEST_F(StartTest, AForcedUpgradeStopsTheStartAndLeavesTheProfileAsItWas) {
    Run(2);
    const std::string profileBefore = Prefs()["strings"]["ClientData"].get<std::string>();
    EditLocalDatabase(dir / "data" / "commondb.dat", [](std::string text) {
        const std::string row = "Skylance,org.skylance.game,1,100,100";
        const auto at = text.find(row);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) text.replace(at, row.size(), "Skylance,org.skylance.game,999,999,999");
        return text;
    });
    json run = Run(6);
    ASSERT_TRUE(run.is_object());
    const auto& stages = run["start"]["stages"];
    EXPECT_EQ(std::find(stages.begin(), stages.end(), "DB Load Info Done"), stages.end()) << stages;
    EXPECT_TRUE(run["profile"].is_null()) << "no profile is loaded or made";
    EXPECT_EQ(Prefs()["strings"]["ClientData"], profileBefore) << "the stored profile is untouched";
    EXPECT_EQ(run["server"]["queue"], 0) << "nothing is sent";
}

TEST_F(StartTest, ADamagedLocalDatabaseIsSetAsideAndItsStampForgotten) {
    Run(2);
    json prefs = Prefs();
    prefs["strings"]["commondb.dat"] = "stamp-of-the-server-copy";
    WritePrefs(prefs);
    std::ofstream(dir / "data" / "commondb.dat", std::ios::trunc) << "damaged bytes";
    json run = Run(2);
    EXPECT_EQ(run["database"]["source"], "built-in");
    EXPECT_TRUE(fs::exists(dir / "data" / "commondb.dat.damaged"));
    EXPECT_FALSE(Prefs()["strings"].contains("commondb.dat")) << "the next online start downloads it again";
    // The next start writes a good local copy and reads it.
    json next = Run(2);
    EXPECT_EQ(next["database"]["source"], "local");
}
}  // namespace
