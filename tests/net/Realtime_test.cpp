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
    // For the server, before SetUp. Both clients of a match start together, but a
    // busy machine may hold one back for seconds: the pool waits for the two to meet.
    std::vector<std::pair<std::string, std::string>> settings = {{"MATCH_WAIT_MIN_SECONDS", "12"}};
    int port = 0;  // kept across a restart

    void SetUp() override {
        if (auto why = servertest::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        dir = fs::temp_directory_path() / ("skylance-realtime-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        server = std::make_unique<GameServer>(dir);
        server->settings = settings;
        port = server->Start();
        ASSERT_NE(port, 0) << "the game server did not start; see " << server->logFile;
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

    // One headless online run with the autopilot; its report. A second run
    // with the same name keeps the first one's profile.
    json Client(const std::string& name, unsigned seed, double seconds) {
        const fs::path data = dir / name, report = dir / (name + ".json");
        fs::create_directories(data);
        const std::string cmd = "SKYLANCE_SERVER=127.0.0.1 SKYLANCE_HTTP_PORT=" + std::to_string(port) +
                                " SKYLANCE_USE_HTTPS=0 '" + std::string(SKYLANCE_BINARY_DIR) +
                                "/bin/skylance' --headless --online 2 --autopilot --seed " + std::to_string(seed) +
                                " --seconds " + std::to_string(seconds) + " --data-dir '" + data.string() +
                                "' --report '" + report.string() + "' >'" + (dir / (name + ".log")).string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(report);
        return in ? json::parse(in, nullptr, false) : json();
    }
    // A scripted participant (tests/net/match-peer.js) playing one part; the
    // events it received, one object per line.
    std::vector<json> Peer(const std::string& part, double seconds, const std::string& foreignMatch = "") {
        const fs::path log = dir / ("peer-" + part + ".log");
        const std::string cmd = "'" + servertest::FindNode() + "' '" + std::string(SKYLANCE_SOURCE_DIR) +
                                "/tests/net/match-peer.js' '" + servertest::ServerDir().string() + "' " +
                                std::to_string(port) + " " + part + " " + std::to_string(seconds) + " '" +
                                foreignMatch + "' >'" + log.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::vector<json> events;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (auto j = json::parse(line, nullptr, false); j.is_object()) events.push_back(j);
        return events;
    }
    // Waits (bounded) until the client's log shows the line; false when it never did.
    bool ClientLogged(const std::string& name, const std::string& text, int seconds) const {
        for (int i = 0; i < seconds * 20; ++i) {
            std::ifstream in(dir / (name + ".log"));
            for (std::string line; std::getline(in, line);)
                if (line.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool ServerLogged(const std::string& msg, int seconds) const {
        for (int i = 0; i < seconds * 20; ++i) {
            for (const auto& j : server->LogSinceStart())
                if (j.value("msg", "") == msg) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static int Count(const std::vector<json>& events, const std::string& event) {
        int n = 0;
        for (const auto& e : events) n += e.value("event", "") == event;
        return n;
    }
    static std::string MatchOf(const std::vector<json>& events) {
        for (const auto& e : events)
            if (e.value("event", "") == "requestMatch") return e.value("match", "");
        return {};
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

// What goes wrong around a match: each ends on a defined screen, in bounded
// time, with energy spent once for a started match and never for another.
class RealtimeFailureTest : public RealtimeMatchTest {
protected:
    void SetUp() override {
        settings = {{"MATCH_START_SECONDS", "2"}};
        RealtimeMatchTest::SetUp();
    }
    static int Energy(const json& report) { return report["online"].value("energy", -1); }
    static int Full(const json& report) { return report["online"].value("energy_capacity", -2); }
};

TEST_F(RealtimeFailureTest, AHostThatNeverStartsCancelsTheMatch) {
    std::vector<json> peer;
    json report;
    std::thread host([&] { peer = Peer("silent-host", 30); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    report = Client("guest", 21, 30);
    host.join();
    ASSERT_TRUE(report.contains("online")) << report.dump();
    const json& o = report["online"];
    SCOPED_TRACE(o.dump());
    ASSERT_FALSE(MatchOf(peer).empty());
    EXPECT_EQ(o["match"], MatchOf(peer)) << "the guest formed a match of its own";
    EXPECT_EQ(o["search_end"], "timeout");
    EXPECT_EQ(o["starts_accepted"], 0);
    EXPECT_EQ(Energy(report), Full(report));
    EXPECT_EQ(report.value("mode", ""), "Hangar");
    EXPECT_EQ(Count(peer, "matchCancelled"), 1);
    EXPECT_EQ(ServerLines("match cancelled", MatchOf(peer)), 1);
}

TEST_F(RealtimeFailureTest, RepeatedAndForeignStartsStartOnceAndADeadLinkEndsTheFlightOnce) {
    std::vector<json> peer;
    json report;
    std::thread host([&] { peer = Peer("double-host", 60); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread guest([&] { report = Client("guest", 22, 60); });
    // The server goes away a few seconds into the flight: the echoes stop.
    const bool started = ServerLogged("match started", 30) && ClientLogged("guest", "Online", 5);
    std::this_thread::sleep_for(std::chrono::seconds(6));
    server->Kill();
    guest.join();
    host.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(report.contains("online")) << report.dump();
    const json& o = report["online"];
    SCOPED_TRACE(o.dump());
    const std::string match = MatchOf(peer);
    EXPECT_EQ(o["match"], match);
    EXPECT_EQ(ServerLines("match started", match), 1);
    EXPECT_EQ(Count(peer, "startMatch"), 1);
    EXPECT_EQ(Count(peer, "error"), 2) << "the repeated and the foreign start are refused";
    EXPECT_EQ(o["starts_accepted"], 1);
    EXPECT_EQ(o["starts_refused"], 0);
    EXPECT_GT(o["pos_received"].get<int>(), 0);
    EXPECT_GT(o["indicator_frames"].get<int>(), 0);
    EXPECT_EQ(o["lost_connection"], 1);
    EXPECT_EQ(o["end_reason"], "LostConnection");
    EXPECT_EQ(Energy(report), Full(report) - 1);
}

TEST_F(RealtimeFailureTest, AGuestLeavingMidMatchIsFlownOnByTheAI) {
    std::vector<json> peer;
    json report;
    std::thread host([&] { report = Client("host", 23, 18); });
    ASSERT_TRUE(ClientLogged("host", "searching a match", 30));
    std::thread guest([&] { peer = Peer("leaving-guest", 20); });
    guest.join();
    host.join();
    ASSERT_TRUE(report.contains("online")) << report.dump();
    const json& o = report["online"];
    SCOPED_TRACE(o.dump());
    EXPECT_EQ(o["match"], MatchOf(peer)) << "the host formed a match without the guest";
    EXPECT_EQ(o["host"], true);
    EXPECT_EQ(Count(peer, "startMatch"), 1);
    EXPECT_EQ(o["players_left"], 1);
    EXPECT_EQ(o["lost_connection"], 0);
    EXPECT_NE(o["end_reason"], "LostConnection");
    ASSERT_EQ(o["participants"].size(), 8u) << "the one who left stays in the roster";
    std::string left;
    for (const auto& e : peer)
        if (e.value("event", "") == "requestMatch") left = e.value("you", "");
    int found = 0;
    for (const auto& p : o["participants"]) {
        if (p["id"] == o["me"]) {
            EXPECT_EQ(p["pilot"], "player");
        }
        if (p["id"] != left) continue;
        ++found;
        // Its positions stopped with it: this device's AI flies (or flew) its aircraft.
        EXPECT_NE(p["pilot"], "human");
    }
    EXPECT_EQ(found, 1) << left;
    EXPECT_EQ(Energy(report), Full(report) - 1);
}

TEST_F(RealtimeFailureTest, AServerDownWhileSearchingThenUpAgainSpendsOnlyOnTheStartedMatch) {
    json first, second;
    std::thread run([&] { first = Client("pilot", 24, 30); });
    // The request is out when the link is up: the drop comes while searching.
    const bool searching = ClientLogged("pilot", "Realtime: connected", 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server->Kill();
    run.join();
    ASSERT_TRUE(searching);
    ASSERT_TRUE(first.contains("online")) << first.dump();
    EXPECT_EQ(first["online"]["starts_accepted"], 0);
    EXPECT_EQ(first["online"]["search_end"], "connection lost");
    EXPECT_EQ(first.value("mode", ""), "Hangar");
    EXPECT_EQ(Energy(first), Full(first));

    ASSERT_EQ(server->Start(port), port);
    std::vector<json> peer;
    std::thread host([&] { peer = Peer("double-host", 15); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second = Client("pilot", 25, 15);
    host.join();
    ASSERT_TRUE(second.contains("online")) << second.dump();
    EXPECT_EQ(second["online"]["match"], MatchOf(peer));
    EXPECT_EQ(second["online"]["starts_accepted"], 1);
    EXPECT_EQ(Energy(second), Full(second) - 1);
}

TEST_F(RealtimeFailureTest, TwoMatchesAtOnceShareNothingAndForgedPositionsAreDropped) {
    std::vector<json> first, second;
    json report;
    std::thread host([&] { first = Peer("double-host", 20); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread guest([&] { report = Client("guest", 26, 20); });
    ASSERT_TRUE(ServerLogged("match started", 30));
    // The first match's id, as its host printed it.
    std::string matchA;
    for (int i = 0; i < 100 && matchA.empty(); ++i) {
        std::ifstream in(dir / "peer-double-host.log");
        for (std::string line; std::getline(in, line) && matchA.empty();)
            if (auto j = json::parse(line, nullptr, false); j.is_object() && j.value("event", "") == "requestMatch")
                matchA = j.value("match", "");
        if (matchA.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(matchA.empty());
    // A second match forms and flies while the first does; its host also forges positions into the first.
    second = Peer("intruder", 8, matchA);
    guest.join();
    host.join();
    ASSERT_TRUE(report.contains("online")) << report.dump();
    const json& o = report["online"];
    SCOPED_TRACE(o.dump());
    const std::string matchB = MatchOf(second);
    ASSERT_FALSE(matchB.empty());
    EXPECT_NE(matchA, matchB);
    EXPECT_EQ(ServerLines("match started", matchA), 1);
    EXPECT_EQ(ServerLines("match started", matchB), 1);
    EXPECT_EQ(o["match"], matchA);

    std::string handleA, handleB;
    for (const auto& e : first)
        if (e.value("event", "") == "requestMatch") handleA = e.value("you", "");
    json heard;
    for (const auto& e : second) {
        if (e.value("event", "") == "requestMatch") handleB = e.value("you", "");
        if (e.value("event", "") == "heard") heard = e["from"];
    }
    // The game heard only its own match's host; the intruder only its own echoes.
    ASSERT_TRUE(o["pos_from"].is_object());
    EXPECT_GT(o["pos_from"].value(handleA, 0), 0);
    EXPECT_EQ(o["pos_from"].size(), 1u);
    EXPECT_FALSE(o["pos_from"].contains(handleB));
    ASSERT_TRUE(heard.is_object());
    EXPECT_GT(heard.value(handleB, 0), 0);
    EXPECT_EQ(heard.size(), 1u) << heard.dump();
    EXPECT_EQ(o["pos_refused"], 0);
}

}  // namespace
