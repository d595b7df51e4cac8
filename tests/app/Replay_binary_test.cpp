// --record and its replay through --input, end to end: a sandbox flight under
// a scripted stick and a mission under the autopilot replay to the same
// trajectory fingerprint from the recording alone; a damaged or foreign file,
// or a flag that contradicts the recording, is refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameRun.h"

using nlohmann::json;

namespace {
class ReplayRun : public testsupport::GameRun {
protected:
    ReplayRun() : GameRun("skylance-replay-") {}

    std::string Path(const char* name) const { return (dir / name).string(); }
    void Write(const char* name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string Read(const char* name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Log() const { return Read("out.log"); }
    // Each run in a fresh data folder, as a player's machine that never saw the first run.
    json Fresh(const std::string& args) {
        std::filesystem::remove_all(dir / "data");
        return Run(args);
    }
};

const char* kStick =
    "{\"t\":0.5,\"axis\":\"Horizontal\",\"value\":0.7}\n"
    "{\"t\":2,\"axis\":\"Vertical\",\"value\":-0.6}\n"
    "{\"t\":3,\"key\":\"c\",\"down\":true}\n"
    "{\"t\":3.1,\"key\":\"c\",\"down\":false}\n"
    "{\"t\":4,\"axis\":\"Horizontal\",\"value\":-0.4}\n";
}  // namespace

TEST_F(ReplayRun, RecordedRunsReplayToTheSameFingerprintFromTheFileAlone) {
    Write("stick.jsonl", kStick);
    struct Case {
        const char* what;
        std::string args;  // of the recorded run; the replay has only --input
    };
    const Case cases[] = {
        {"sandbox under a scripted stick", "--sandbox 2 --seconds 6 --seed 11"},
        {"sandbox battle", "--sandbox 3 --enemies 2 --allies 1 --seconds 6 --seed 5"},
        {"career mission under the autopilot", "--mission 0#1#0 --autopilot --seconds 20 --seed 2"},
        {"local team match under the autopilot", "--mission 2#3 --autopilot --seconds 20 --seed 2"},
    };
    for (const Case& c : cases) {
        json recorded = Fresh(c.args + " --input '" + Path("stick.jsonl") + "' --record '" + Path("rec.jsonl") + "'");
        json replayed = Fresh("--input '" + Path("rec.jsonl") + "'");
        ASSERT_TRUE(recorded["flight"].is_object()) << c.what;
        ASSERT_TRUE(replayed["flight"].is_object()) << c.what << "\n" << Log();
        EXPECT_GT(recorded["flight"]["trajectory_steps"].get<long long>(), 100) << c.what;
        EXPECT_EQ(replayed["flight"]["trajectory_steps"], recorded["flight"]["trajectory_steps"]) << c.what;
        EXPECT_EQ(replayed["flight"]["trajectory_hash"], recorded["flight"]["trajectory_hash"]) << c.what;
        EXPECT_EQ(replayed["game_time"], recorded["game_time"]) << c.what;
    }
    // The stick really steered: without it the same run flies elsewhere.
    json still = Fresh("--sandbox 2 --seconds 6 --seed 11");
    json steered = Fresh("--sandbox 2 --seconds 6 --seed 11 --input '" + Path("stick.jsonl") + "'");
    EXPECT_NE(still["flight"]["trajectory_hash"], steered["flight"]["trajectory_hash"]);
}

TEST_F(ReplayRun, ARecordingWithoutASeedNamesTheOneItDrew) {
    Fresh("--sandbox 2 --seconds 2 --record '" + Path("rec.jsonl") + "'");
    const std::string text = Read("rec.jsonl");
    const json header = json::parse(text.substr(0, text.find('\n')));
    ASSERT_TRUE(header["run"]["seed"].is_number_unsigned()) << text;
    EXPECT_EQ(header["run"]["sandbox"], "2");
    json a = Fresh("--input '" + Path("rec.jsonl") + "'");
    json b = Fresh("--sandbox 2 --seconds 2 --seed " + std::to_string(header["run"]["seed"].get<unsigned>()));
    EXPECT_EQ(a["flight"]["trajectory_hash"], b["flight"]["trajectory_hash"]);
}

TEST_F(ReplayRun, ARecordingThatNamesTheMenusReplaysWithThem) {
    // A windowed mission runs the strike's screens over the flight; its recording says so
    // and a headless replay builds them too. Here a headless recording's header is given the
    // mark a window would have written.
    Fresh("--mission 2#3 --autopilot --seconds 8 --seed 2 --record '" + Path("rec.jsonl") + "'");
    std::string text = Read("rec.jsonl");
    const std::string mission = "\"mission\"";
    ASSERT_NE(text.find(mission), std::string::npos) << text.substr(0, 200);
    std::string menus = text, bad = text;
    menus.insert(menus.find(mission), "\"menus\":true,");
    bad.insert(bad.find(mission), "\"menus\":\"yes\",");
    Write("menus.jsonl", menus);
    Write("bad.jsonl", bad);
    json plain = Fresh("--input '" + Path("rec.jsonl") + "'");
    json a = Fresh("--input '" + Path("menus.jsonl") + "'");
    json b = Fresh("--input '" + Path("menus.jsonl") + "'");
    const json& sections = a["start"]["sections"];
    EXPECT_TRUE(plain["start"]["sections"].empty()) << plain["start"].dump();
    EXPECT_NE(std::find(sections.begin(), sections.end(), "Strike"), sections.end()) << sections.dump();
    EXPECT_EQ(a["flight"]["trajectory_hash"], b["flight"]["trajectory_hash"]);
    EXPECT_EQ(Exec("--input '" + Path("bad.jsonl") + "'"), 2);
    EXPECT_NE(Log().find("\"menus\" is not valid"), std::string::npos) << Log();
}

TEST_F(ReplayRun, DamagedForeignOrContradictedRecordingsAreRefused) {
    Write("stick.jsonl", kStick);
    Fresh("--sandbox 2 --seconds 3 --seed 4 --input '" + Path("stick.jsonl") + "' --record '" + Path("rec.jsonl") +
          "'");
    std::string good = Read("rec.jsonl");
    std::string changed = good;
    changed.replace(changed.find("\"Horizontal\""), 12, "\"Vertical\"  ");
    Write("changed.jsonl", changed);
    Write("cut.jsonl", good.substr(0, good.size() / 2));
    Write("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct Case {
        const char* what;
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"an event changed", "--input '" + Path("changed.jsonl") + "'", "damaged"},
        {"cut inside a line", "--input '" + Path("cut.jsonl") + "'", "damaged"},
        {"a picture", "--input '" + Path("picture.png") + "'", "not an input timeline"},
        {"a missing file", "--input '" + Path("none.jsonl") + "'", "cannot be read"},
        {"another seed", "--input '" + Path("rec.jsonl") + "' --seed 5", "--seed differs from the recording"},
        {"another level", "--input '" + Path("rec.jsonl") + "' --sandbox 3", "--sandbox differs from the recording"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exec(c.args), 2) << c.what;
        EXPECT_NE(Log().find(c.message), std::string::npos) << c.what << ":\n" << Log();
    }
    // The same seed again, or a shorter replay, is no contradiction.
    EXPECT_EQ(Exec("--input '" + Path("rec.jsonl") + "' --seed 4 --seconds 1"), 0) << Log();
}

TEST_F(ReplayRun, TheStrikeScreensNeitherChangeTheFightNorHideItsEnd) {
    // The screens over a mission draw nothing from the fight's dice: a recording replayed
    // with them flies the same flight as without, and a pilot shot down in an endless
    // mission is shown the results, with no splash before the strike.
    Fresh("--mission 1#1 --autopilot --seconds 900 --seed 1 --record '" + Path("rec.jsonl") + "'");
    std::string text = Read("rec.jsonl");
    const std::string mission = "\"mission\"";
    ASSERT_NE(text.find(mission), std::string::npos) << text.substr(0, 200);
    text.insert(text.find(mission), "\"menus\":true,");
    Write("menus.jsonl", text);
    json plain = Fresh("--input '" + Path("rec.jsonl") + "'");
    json menus = Fresh("--input '" + Path("menus.jsonl") + "'");
    ASSERT_TRUE(plain["flight"].is_object() && menus["flight"].is_object()) << Log();
    EXPECT_EQ(menus["flight"]["trajectory_hash"], plain["flight"]["trajectory_hash"]);
    EXPECT_EQ(menus["game_time"], plain["game_time"]);
    ASSERT_EQ(plain["mission"]["end_reason"], "Defeat") << plain["mission"].dump();
    EXPECT_EQ(menus["mission"]["end_reason"], "Defeat");
    const json& sections = menus["start"]["sections"];
    EXPECT_NE(std::find(sections.begin(), sections.end(), "StrikeEnd:Defeat"), sections.end()) << sections.dump();
    EXPECT_EQ(std::find(sections.begin(), sections.end(), "SplashScreen"), sections.end()) << sections.dump();
}
