// --mission end to end, headless: the tutorial under the autopilot is won and
// paid into the profile, a career mission ends with a known reason, the online
// operations run as a local match to their results, and a bad mission argument
// is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/GameRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
class MissionRun : public testsupport::GameRun {
protected:
    MissionRun() : GameRun("skylance-mission-") {}
};
}  // namespace

TEST_F(MissionRun, TheTutorialUnderTheAutopilotIsWonAndPaidOnce) {
    json r = Run("--mission 0#0#0 --autopilot --seed 3 --seconds 300");
    ASSERT_TRUE(r["mission"].is_object());
    const json& m = r["mission"];
    EXPECT_EQ(m["operation"], 0);
    EXPECT_EQ(m["number"], 0);
    EXPECT_EQ(m["end_reason"], "Victory");
    EXPECT_EQ(m["kills"], 1);  // the tutorial's one target
    EXPECT_EQ(m["deaths"], 0);
    EXPECT_GT(m["score"].get<int>(), 0);
    // The run quit when the results opened, long before --seconds.
    EXPECT_LT(r["game_time"].get<double>(), 300.0);
    EXPECT_EQ(r["mode"], "StrikeEnding");
    ASSERT_TRUE(r["profile"].is_object());
    // The mission's score reached the profile's trophies.
    EXPECT_GE(r["profile"]["score"].get<int>(), m["score"].get<int>());
}

TEST_F(MissionRun, ACareerMissionEndsWithANamedReason) {
    // Seeded, so the same fight is flown every run (with seed 1 it ends in time).
    json r = Run("--mission 0#1#0 --autopilot --seed 1 --seconds 600");
    ASSERT_TRUE(r["mission"].is_object());
    const std::string reason = r["mission"]["end_reason"].get<std::string>();
    EXPECT_TRUE(reason == "Victory" || reason == "Defeat") << reason;
    EXPECT_EQ(r["mission"]["number"], 1);
}

TEST_F(MissionRun, EveryCareerMissionEndsUnderTheAutopilot) {
    // A KILL or DEFEND without a time limit only ends when the fight does: a
    // target the autopilot cannot reach (circling at its own turn rate, or a
    // ground unit inside its turn) kept some missions running forever; an
    // endless run ends only with the player's death, the same way.
    struct Case {
        const char* mission;
        int seed;
    };
    const Case cases[] = {{"0#1#0", 1},  {"0#2#0", 1},  {"0#2#0", 4},  {"0#3#0", 1}, {"0#4#0", 1}, {"0#4#0", 3},
                          {"0#5#0", 1},  {"0#6#0", 1},  {"0#7#0", 1},  {"0#8#0", 1}, {"0#9#0", 1}, {"0#10#0", 1},
                          {"0#11#0", 1}, {"0#12#0", 1}, {"0#12#0", 3}, {"1#1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mission ") + c.mission + " seed " + std::to_string(c.seed));
        // A new profile each time: one that spent its ammunition cannot win a fight.
        fs::remove_all(dir / "data");
        json r = Run(std::string("--mission ") + c.mission + " --autopilot --seed " + std::to_string(c.seed) +
                     " --seconds 900");
        ASSERT_TRUE(r["mission"].is_object());
        ASSERT_TRUE(r["mission"]["end_reason"].is_string());
        const std::string reason = r["mission"]["end_reason"].get<std::string>();
        EXPECT_TRUE(reason == "Victory" || reason == "Defeat") << reason;
        EXPECT_EQ(r["mode"], "StrikeEnding");
        EXPECT_LT(r["game_time"].get<double>(), 900.0);
        EXPECT_EQ(r["errors"], 0);
    }
}

TEST_F(MissionRun, AnOnlineOperationRunsAsALocalMatchToItsResults) {
    struct Case {
        const char* mission;
        int operation, scene;
        std::set<int> teams;  // of the participants
    };
    const Case cases[] = {
        {"2#2", 2, 2, {0, 4}},
        {"3#5", 3, 5, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"4#7", 4, 7, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        fs::remove_all(dir / "data");
        json r = Run(std::string("--mission ") + c.mission + " --autopilot --seed 3 --seconds 900");
        ASSERT_TRUE(r["mission"].is_object());
        const json& m = r["mission"];
        EXPECT_EQ(m["operation"], c.operation);
        EXPECT_EQ(m["number"], c.scene);
        const std::string reason = m["end_reason"].is_string() ? m["end_reason"].get<std::string>() : "";
        EXPECT_TRUE(reason == "Victory" || reason == "Defeat") << m.dump();
        EXPECT_EQ(r["mode"], "StrikeEnding");
        EXPECT_LT(r["game_time"].get<double>(), 900.0);
        EXPECT_EQ(r["errors"], 0);
        // The match: this player and seven server bots, nothing sent anywhere.
        const json& o = r["online"];
        ASSERT_TRUE(o.is_object());
        EXPECT_EQ(o["scene"], c.scene);
        EXPECT_EQ(o["pos_sent"], 0);
        EXPECT_EQ(o["shots_sent"], 0);
        EXPECT_EQ(o["respawns_sent"], 0);
        EXPECT_EQ(o["lost_connection"], 0);
        ASSERT_EQ(o["participants"].size(), 8u);
        std::set<int> teams;
        int bots = 0, kills = 0;
        for (const json& p : o["participants"]) {
            teams.insert(p["team"].get<int>());
            bots += p["id"].get<std::string>().rfind("bot-", 0) == 0;
            kills += p["kills"].get<int>();
        }
        EXPECT_EQ(bots, 7);
        EXPECT_EQ(teams, c.teams);
        EXPECT_GT(kills, 0);  // the bots and the player really fought
        // The level's loop from the start; the autopilot's dogfights swelled the dogfight loop in.
        const json& sounds = m["sounds"];
        const std::string level = "music:level" + std::to_string(c.scene);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), level), 1) << sounds.dump();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music:dogfight"), 1) << sounds.dump();
    }
}

TEST_F(MissionRun, TheMixOfARunIsHeardAndTheDogfightLoopSwellsInOverTheLevels) {
    const std::string wav = (dir / "mix.wav").string();
    const std::string mission = "--mission 2#2 --autopilot --seed 3 ";
    json r = Run(mission + "--seconds 900 --audio-out '" + wav + "'");
    const json& a = r["audio_out"];
    ASSERT_TRUE(a.is_object());
    EXPECT_NEAR(a["seconds"].get<double>(), r["game_time"].get<double>(), 0.1);
    // Mono 16-bit at 22050 Hz after a 44-byte header.
    EXPECT_NEAR(double(fs::file_size(wav)), 44 + 2 * 22050 * a["seconds"].get<double>(), 4);
    EXPECT_GT(a["rms"].get<double>(), 0.01);  // not silent
    const json& level = a["clips"]["music_level2.ogg"];
    const json& dogfight = a["clips"]["music_dogfight.ogg"];
    ASSERT_TRUE(level.is_object()) << a.dump();
    ASSERT_TRUE(dogfight.is_object()) << a.dump();
    EXPECT_LT(level["first_heard"].get<double>(), 0.1);  // with the strike
    const double swell = dogfight["first_heard"].get<double>();
    EXPECT_GT(swell, 2.0);  // silent until the first dogfight
    EXPECT_GT(dogfight["share"].get<double>(), 0.05);

    // The same run cut before that dogfight: the dogfight loop has no share at all.
    fs::remove_all(dir / "data");
    json before = Run(mission + "--seconds " + std::to_string(swell - 1) + " --audio-out '" + wav + "'");
    EXPECT_FALSE(before["audio_out"]["clips"].contains("music_dogfight.ogg")) << before["audio_out"].dump();
    EXPECT_GT(before["audio_out"]["clips"]["music_level2.ogg"]["share"].get<double>(), 0.0);

    // Mixing changes nothing of the flight.
    fs::remove_all(dir / "data");
    json plain = Run(mission + "--seconds 900");
    EXPECT_EQ(plain["flight"]["trajectory_hash"], r["flight"]["trajectory_hash"]);
}

TEST_F(MissionRun, ABadMissionArgumentIsRefused) {
    // Malformed, an operation out of range, an online operation with a checkpoint, a level that does not exist.
    for (const char* bad : {"5#1", "0", "0#x#0", "1#1#2", "0#999#0", "2#1#0", "2#0", "3#8", "4#"})
        EXPECT_EQ(Exec(std::string("--mission '") + bad + "' --autopilot --seconds 1"), 2) << bad;
}
