// Two copies of the game find each other on the match server and fly one
// team match together: headless, the AI flying each player, seeded clocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "GameServer.h"

namespace {

using nlohmann::json;
using servertest::GameServer;
namespace fs = std::filesystem;

class RealtimeMatchTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<GameServer> server;

    void SetUp() override {
        if (auto why = servertest::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        dir = fs::temp_directory_path() / ("skylance-realtime-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        server = std::make_unique<GameServer>(dir);
        // Both clients start together, but a busy machine may hold one back for
        // seconds: the pool waits long enough for the two to meet.
        server->env = {{"MATCH_WAIT_MIN_SECONDS", "12"}};
        ASSERT_NE(server->Start(), 0) << "the game server did not start; see " << server->logFile;
        // socket.io answers its handshake path (400 for a transport it refuses); without it the server says 404.
        const int probe = servertest::HttpStatus(server->Port(), "/socket.io/?EIO=4&transport=polling");
        if (probe == 0 || probe == 404)
            GTEST_SKIP() << "the game server in " << servertest::ServerDir()
                         << " has no realtime endpoint (/socket.io/); set SKYLANCE_TEST_SERVER_DIR to one that has";
    }
    void TearDown() override {
        server.reset();
        if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
    }

    // One headless online run with the autopilot; its report.
    json Client(const std::string& name, unsigned seed, double seconds) {
        const fs::path data = dir / name, report = dir / (name + ".json");
        fs::create_directories(data);
        const std::string cmd = "SKYLANCE_SERVER=127.0.0.1 SKYLANCE_HTTP_PORT=" + std::to_string(server->Port()) +
                                " SKYLANCE_USE_HTTPS=0 '" + std::string(SKYLANCE_BINARY_DIR) +
                                "/bin/skylance' --headless --online 2 --autopilot --seed " + std::to_string(seed) +
                                " --seconds " + std::to_string(seconds) + " --data-dir '" + data.string() +
                                "' --report '" + report.string() + "' >'" + (dir / (name + ".log")).string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(report);
        return in ? json::parse(in, nullptr, false) : json();
    }
    int ServerLines(const std::string& msg, const std::string& match) const {
        int n = 0;
        for (const auto& j : server->LogSinceStart())
            if (j.value("msg", "") == msg && j.value("match", "") == match) ++n;
        return n;
    }
};

TEST_F(RealtimeMatchTest, TwoClientsFlyOneTeamMatch) {
    json reports[2];
    {
        std::thread first([&] { reports[0] = Client("a", 11, 40); });
        std::thread second([&] { reports[1] = Client("b", 12, 40); });
        first.join();
        second.join();
    }
    ASSERT_TRUE(reports[0].contains("online") && reports[1].contains("online"));
    const json& a = reports[0]["online"];
    const json& b = reports[1]["online"];
    SCOPED_TRACE(a.dump());
    SCOPED_TRACE(b.dump());

    // One match, one host, one request and one accepted start on each side.
    ASSERT_FALSE(a["match"].get<std::string>().empty());
    EXPECT_EQ(a["match"], b["match"]);
    EXPECT_NE(a["host"], b["host"]);
    for (const json* o : {&a, &b}) {
        EXPECT_EQ((*o)["requests"], 1);
        EXPECT_EQ((*o)["starts_accepted"], 1);
        EXPECT_EQ((*o)["starts_refused"], 0);
        EXPECT_EQ((*o)["operation"], 2);
        EXPECT_EQ((*o)["lost_connection"], 0);
        EXPECT_EQ((*o)["pos_refused"], 0);
        EXPECT_GT((*o)["pos_echoes"].get<int>(), 0);
        // Positions of the other client arrived and steered its aircraft here.
        EXPECT_GT((*o)["pos_received"].get<int>(), 0);
    }
    const std::string match = a["match"];
    EXPECT_EQ(ServerLines("match formed", match), 1);
    EXPECT_EQ(ServerLines("match started", match), 1);
    // The host asked for opponents and their profiles once.
    EXPECT_EQ(server->Count(0, "find_opp"), 1);
    EXPECT_EQ(server->Count(0, "clients"), 1);

    // The same eight participants with the same teams on both devices; each
    // device sees itself once under its public handle, never an account id.
    std::map<std::string, int> teams[2];
    for (int i = 0; i < 2; ++i) {
        for (const auto& p : reports[i]["online"]["participants"]) teams[i][p["id"]] = p["team"];
    }
    EXPECT_EQ(teams[0], teams[1]);
    ASSERT_EQ(teams[0].size(), 8u);
    const std::regex handle("[0-9a-f]{12}");
    int people = 0, perTeam[8] = {};
    for (const auto& [id, team] : teams[0]) {
        const bool bot = id.rfind("bot-", 0) == 0;
        if (!bot) {
            ++people;
            EXPECT_TRUE(std::regex_match(id, handle)) << id;
        }
        ASSERT_TRUE(team == 0 || team == 4) << id;
        ++perTeam[team];
    }
    EXPECT_EQ(people, 2);
    EXPECT_EQ(perTeam[0], 4);
    EXPECT_EQ(perTeam[4], 4);
    EXPECT_NE(a["me"], b["me"]);
    EXPECT_EQ(teams[0].count(a["me"]), 1u);
    EXPECT_EQ(teams[0].count(b["me"]), 1u);

    // Each flew in the strike (or ended it once) and spawned itself once, respawns aside.
    for (const json& r : reports) {
        const std::string mode = r.value("mode", "");
        EXPECT_TRUE(mode == "Strike" || mode == "StrikeEnding" || mode == "Hangar") << mode;
        EXPECT_TRUE(r["online"]["end_reason"].is_null() || r["online"]["end_reason"] == "Victory" ||
                    r["online"]["end_reason"] == "Defeat");
    }
}

}  // namespace
