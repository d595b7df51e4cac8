// The game client against our real REST server: the headless game binary for
// whole starts, and the client's own transport and queue in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "../engine/net/TestCert.h"
#include "GameServer.h"
#include "engine/app/Services.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FileStorage.h"
#include "net/ServerManager.h"
#include "core/Cipher.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

namespace {
using nlohmann::json;
using servertest::GameServer;
namespace fs = std::filesystem;

class ClientServerTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<GameServer> server;

    void SetUp() override {
        if (auto why = servertest::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        dir = fs::temp_directory_path() /
              ("skylance-sync-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        server = std::make_unique<GameServer>(dir);
        ASSERT_NE(server->Start(), 0) << "the game server did not start; see " << server->logFile;
    }
    void TearDown() override {
        server.reset();
        if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
    }

    // One headless start of the game pointed at `port` (the server's by default),
    // over plain HTTP unless `settings` says otherwise.
    json Run(double seconds, int port = -1, const std::string& settings = "SKYLANCE_USE_HTTPS=0") {
        if (port < 0) port = server->Port();
        fs::path report = dir / "report.json";
        fs::remove(report);
        std::string cmd = "SKYLANCE_SERVER=127.0.0.1 SKYLANCE_HTTP_PORT=" + std::to_string(port) + " " + settings +
                          " '" + std::string(SKYLANCE_BINARY_DIR) +
                          "/bin/skylance' --headless --seed 5 --seconds " + std::to_string(seconds) + " --data-dir '" +
                          (dir / "data").string() + "' --report '" + report.string() + "' >>'" +
                          (dir / "game.log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(report);
        return in ? json::parse(in) : json();
    }
    json Prefs() {
        std::ifstream in(dir / "data" / "prefs.json");
        return json::parse(in);
    }
    void WritePrefs(const json& j) { std::ofstream(dir / "data" / "prefs.json") << j.dump(); }
    std::string Secret(const char* key) {
        json p = Prefs();
        if (!p["strings"].contains(key)) return "-";
        return Cipher::Decrypt(p["strings"][key].get<std::string>()).value_or("?");
    }
    std::string LocalDatabase() {
        std::ifstream in(dir / "data" / "commondb.dat");
        std::stringstream s;
        s << in.rdbuf();
        return Cipher::Decrypt(s.str()).value_or("<unreadable>");
    }
    void ServeDatabase(const std::string& text) { std::ofstream(server->filesDir / "commondb.dat") << text; }
    std::string ShippedDatabase() {
        std::ifstream in(fs::path(SKYLANCE_SOURCE_DIR) / "data" / "commondb.dat");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // What the server holds for an account (its own answer to the game's load),
    // or, with a body, what it answers to an update of it.
    json ServerDoc(const std::string& id, const std::string& update = "") {
        engine::HttpClient http;
        engine::HttpRequest r;
        r.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/api/skylance/client_id/" + id + "?p=skylance";
        r.timeoutSeconds = 5;
        if (!update.empty()) {
            r.method = "PUT";
            r.body = update;
        }
        auto h = http.Send(r);
        for (int i = 0; i < 500 && !h.Done(); ++i) {
            http.Wait(10);
            http.Poll();
        }
        return update.empty() ? json::parse(h.Result().body, nullptr, false) : json(h.Result().body);
    }
};

TEST_F(ClientServerTest, FirstStartCreatesTheAccountAndTheServerHoldsTheDocument) {
    auto mark = server->Mark();
    json r = Run(4);
    ASSERT_TRUE(r.is_object());
    const std::string id = Secret("ClientId");
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{24}"))) << id;
    EXPECT_EQ(server->Count(mark, "client"), 1);
    EXPECT_GE(server->Count(mark, "client_id"), 1) << "the name update follows under the new id";
    json doc = ServerDoc(id);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["name"], r["profile"]["name"]);
    EXPECT_EQ(doc["gold"], r["profile"]["gold"]);
    EXPECT_EQ(doc["fighter_id"], r["profile"]["fighter_id"]);
    EXPECT_EQ(doc.size(), GameClient::Keys().size());
    // The user name (the old restore code) is stored encrypted like the id.
    EXPECT_TRUE(std::regex_match(Secret("ClientUN"), std::regex("[0-9a-z]{7}-[0-9]{4}")));
    EXPECT_EQ(Prefs()["strings"]["ClientUN"].get<std::string>().find('-'), std::string::npos);
    // The run report's server member.
    json s = r["server"];
    EXPECT_EQ(s["queue"], 0);
    EXPECT_TRUE(s["online"].get<bool>());
    EXPECT_TRUE(s["clock_offset"].is_number());
    EXPECT_EQ(s["stages"].back(), "DB Load Info Done");
    EXPECT_EQ(r["errors"], 0);
    // Nothing secret in the game's log.
    std::ifstream log(dir / "data" / "skylance.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find(id), std::string::npos);
    EXPECT_EQ(text.str().find("p=skylance"), std::string::npos);

    // A returning player sends the whole document under its id; no second account.
    mark = server->Mark();
    Run(2);
    EXPECT_EQ(server->Count(mark, "client"), 0);
    EXPECT_GE(server->Count(mark, "client_id"), 1);
    EXPECT_EQ(Secret("ClientId"), id);
}

TEST_F(ClientServerTest, StampsDecideWhatIsDownloadedAndABrokenDatabaseFallsBack) {
    auto mark = server->Mark();
    Run(2);
    EXPECT_EQ(server->Count(mark, "file", "commondb.dat"), 1) << "no stamp stored yet: the file is newer";

    mark = server->Mark();
    Run(2);
    EXPECT_EQ(server->Count(mark, "file_stamp", "commondb.dat"), 1);
    EXPECT_EQ(server->Count(mark, "file"), 0) << "an unchanged stamp downloads nothing";

    // A changed database is downloaded and stored encrypted...
    std::string changed = std::regex_replace(ShippedDatabase(), std::regex("\nPilot,0,500,"), "\nPilot,0,4321,");
    ASSERT_NE(changed, ShippedDatabase());
    ServeDatabase(changed);
    mark = server->Mark();
    Run(2);
    EXPECT_EQ(server->Count(mark, "file", "commondb.dat"), 1);
    EXPECT_EQ(LocalDatabase(), changed);
    // ...and used at the next start: a fresh profile takes its default gold.
    json prefs = Prefs();
    prefs["strings"].erase("ClientData");
    WritePrefs(prefs);
    mark = server->Mark();
    json r = Run(2);
    EXPECT_EQ(server->Count(mark, "file"), 0);
    EXPECT_EQ(r["profile"]["gold"], 4321);

    // A broken one falls back to the local copy and is not fetched again.
    ServeDatabase("#Game Info\nthis is not a database\n");
    mark = server->Mark();
    r = Run(2);
    EXPECT_EQ(server->Count(mark, "file", "commondb.dat"), 1);
    EXPECT_GE(r["errors"].get<int>(), 1);
    EXPECT_EQ(r["start"]["stages"].back(), "DB Load Info Done");
    EXPECT_EQ(r["profile"]["gold"], 4321) << "the game runs on the local copy";
    EXPECT_EQ(LocalDatabase(), changed);
    mark = server->Mark();
    Run(2);
    EXPECT_EQ(server->Count(mark, "file"), 0) << "not fetched again until its stamp changes";
}

// A downloaded career script is kept only when it validates against the
// database: a damaged one leaves the stored good copy and is asked for again.
TEST_F(ClientServerTest, ADamagedCareerScriptNeverReplacesTheStoredGoodOne) {
    const auto serve = [&](const std::string& text) { std::ofstream(server->filesDir / "Career.txt") << text; };
    const auto stored = [&] {
        std::ifstream in(dir / "data" / "Career.txt");
        std::stringstream s;
        s << in.rdbuf();
        return Cipher::Decrypt(s.str()).value_or("<unreadable>");
    };
    std::ifstream in(fs::path(SKYLANCE_SOURCE_DIR) / "data" / "Career.txt");
    std::stringstream shipped;
    shipped << in.rdbuf();
    const std::string good = std::regex_replace(shipped.str(), std::regex("\nWAIT, 1\n"), "\nWAIT, 2\n");
    ASSERT_NE(good, shipped.str());
    serve(good);
    auto mark = server->Mark();
    Run(2);
    EXPECT_EQ(server->Count(mark, "file", "Career.txt"), 1);
    EXPECT_EQ(stored(), good);

    const std::string damaged[] = {
        "",
        "<html><body>502 Bad Gateway</body></html>",
        std::regex_replace(good, std::regex("\\(3, Air, 3, "), "(3, Air, 99, "),
    };
    for (const std::string& bad : damaged) {
        SCOPED_TRACE(bad.substr(0, 40));
        serve(bad);
        mark = server->Mark();
        json r = Run(2);
        EXPECT_EQ(server->Count(mark, "file", "Career.txt"), 1);
        EXPECT_GE(r["errors"].get<int>(), 1) << "the refusal is logged";
        EXPECT_EQ(stored(), good);
        // Not stamped, so the next start asks for it again.
        mark = server->Mark();
        Run(2);
        EXPECT_EQ(server->Count(mark, "file", "Career.txt"), 1);
        EXPECT_EQ(stored(), good);
    }
}

// The server dies while the game runs: the game carries on offline, keeps every
// change locally, and its next start's full update carries them to the server.
TEST_F(ClientServerTest, ServerStoppedMidRunLosesNothingAndTheNextStartCarriesTheChange) {
    engine::FileStorage store((dir / "data").string());
    engine::Kernel().storage = &store;
    GameClient::DefaultUserRowSource = [] { return std::string("Pilot,0,500,0,0,5,10,600,20,16,15,2,3"); };
    GameClient::ResetDefaultClient();
    GameClient::ResetIdCache();
    auto live = std::make_unique<GameClient>();
    live->LoadFromPrefs();
    PacketManager::ClearQueue();
    PacketManager::LiveClient = [&] { return live.get(); };
    ::setenv("SKYLANCE_SERVER", "127.0.0.1", 1);
    ::setenv("SKYLANCE_HTTP_PORT", std::to_string(server->Port()).c_str(), 1);
    ::setenv("SKYLANCE_USE_HTTPS", "0", 1);
    ASSERT_TRUE(ServerManager::ConnectFromSettings(""));
    ServerManager::CarryPackets();
    auto serve = [](int maxFrames) {
        for (int i = 0; i < maxFrames && !PacketManager::Queue().empty(); ++i) ServerManager::ServeFrame(1.f / 60, true);
    };

    PacketManager::ClientNew([](const std::optional<std::string>& a) { PacketManager::ApplyNewClientAnswer(a); });
    serve(600);
    const std::string id = GameClient::MainId();
    ASSERT_NE(id, "-");
    // Three transactions in one frame reach the server as three requests, in
    // their order: the last one's value is what the server keeps.
    const auto mark = server->Mark();
    for (int gold : {101, 102, 103}) {
        live->gold = gold;
        PacketManager::ClientUpdate({"gold"});
    }
    serve(600);
    EXPECT_EQ(server->Count(mark, "client_id"), 3);
    EXPECT_EQ(ServerDoc(id)["gold"], 103);

    server->Kill();
    const int failedBefore = ServerManager::FailedRequests();
    PacketManager::ClientChangeName("Offline Ace");
    live->gold = 777;
    PacketManager::ClientUpdate({"gold"});
    serve(600);
    EXPECT_TRUE(PacketManager::Queue().empty()) << "failed requests are dropped, not kept";
    EXPECT_EQ(ServerManager::FailedRequests(), failedBefore + 2);
    EXPECT_EQ(GameClient::MainId(), id);
    ServerManager::Disconnect();
    for (const char* v : {"SKYLANCE_SERVER", "SKYLANCE_HTTP_PORT", "SKYLANCE_USE_HTTPS"}) ::unsetenv(v);
    PacketManager::Sender = nullptr;
    PacketManager::LiveClient = nullptr;
    live.reset();
    engine::Kernel().storage = nullptr;
    GameClient::ResetIdCache();
    store.Save();

    // The next start, server back: the full update carries the offline changes.
    ASSERT_NE(server->Start(), 0);
    json r = Run(2);
    EXPECT_EQ(r["profile"]["name"], "Offline Ace");
    json doc = ServerDoc(id);
    EXPECT_EQ(doc["name"], "Offline Ace");
    EXPECT_EQ(doc["gold"], 777);
}

// A damaged local save with a known account: the server's copy is loaded and
// the default profile is never pushed over it.
TEST_F(ClientServerTest, DamagedSaveTakesTheServerCopyInsteadOfOverwritingIt) {
    Run(2);
    const std::string id = Secret("ClientId");
    ASSERT_EQ(ServerDoc(id, R"({"gold":4242,"name":"Veteran"})"), "ok");
    json prefs = Prefs();
    prefs["strings"]["ClientData"] = "damaged beyond reading";
    WritePrefs(prefs);
    json r = Run(3);
    EXPECT_EQ(r["profile"]["gold"], 4242);
    EXPECT_EQ(r["profile"]["name"], "Veteran");
    json doc = ServerDoc(id);
    EXPECT_EQ(doc["gold"], 4242) << "the account was not overwritten";
    EXPECT_EQ(doc["name"], "Veteran");
    EXPECT_EQ(Secret("ClientId"), id);
    // The copy is now the local save.
    json again = Run(2);
    EXPECT_EQ(again["profile"]["gold"], 4242);
}

// HTTPS checks the server's certificate: trusted, the account is made; not
// trusted, nothing is sent and the game runs offline.
TEST_F(ClientServerTest, HttpsValidatesTheCertificate) {
    nettest::TestCert cert;
    ASSERT_TRUE(cert.Ok());
    server->tlsKey = cert.KeyFile();
    server->tlsCert = cert.CertFile();
    ASSERT_NE(server->Start(), 0) << "no HTTPS listener; see " << server->logFile;
    const std::string https = "SKYLANCE_USE_HTTPS=1 SKYLANCE_HTTPS_PORT=" + std::to_string(server->TlsPort());

    auto mark = server->Mark();
    json untrusted = Run(3, -1, https);
    EXPECT_EQ(server->Count(mark, "client"), 0);
    EXPECT_EQ(Secret("ClientId"), "-");
    EXPECT_GE(untrusted["server"]["failed_requests"].get<int>(), 5);

    mark = server->Mark();
    // Game time enough for the handshakes of a slow build on a busy machine; a
    // headless run waits no longer than the network needs.
    Run(12, -1, https + " SKYLANCE_CA_FILE='" + cert.CertFile() + "'");
    EXPECT_EQ(server->Count(mark, "client"), 1);
    EXPECT_TRUE(std::regex_match(Secret("ClientId"), std::regex("[0-9a-f]{24}")));
}

// Whatever a broken server or proxy answers, the game starts, keeps its local
// database and profile, and makes no account from it.
TEST_F(ClientServerTest, GarbageHtmlAndHugeAnswersAreSurvived) {
    json first = Run(2);  // a real first start: an account and a local database
    const std::string id = Secret("ClientId");
    const std::string database = LocalDatabase();
    server->Stop();
    for (const std::string mode : {"html", "garbage", "huge", "array", "status500", "none"}) {  // "none" last
        fs::path log = dir / ("bad-" + mode + ".log");
        std::string script = std::string(SKYLANCE_SOURCE_DIR) + "/tests/net/bad-server.js";
        FILE* peer = ::popen(("'" + servertest::FindNode() + "' '" + script + "' '" + log.string() + "' " + mode).c_str(), "w");
        ASSERT_NE(peer, nullptr);
        int port = 0;
        for (int i = 0; i < 200 && port == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::ifstream in(log);
            std::string word;
            if (in >> word >> port && word != "listening") port = 0;
        }
        ASSERT_NE(port, 0) << mode;
        // Game time for a 24 MB answer on a loaded machine: an idle network costs no wall time.
        json r = Run(6, port);
        ::pclose(peer);
        ASSERT_TRUE(r.is_object()) << mode;
        EXPECT_EQ(r["start"]["stages"].back(), "DB Load Info Done") << mode;
        EXPECT_EQ(LocalDatabase(), database) << mode << ": a bad database never replaces the local copy";
        json profile = r["profile"], before = first["profile"];
        for (const char* k : {"has_account", "main_id"}) {
            profile.erase(k);
            before.erase(k);
        }
        EXPECT_EQ(profile, before) << mode << ": the local profile is untouched";
        // Only a server that says it knows no such account ("none") makes the game forget its id.
        EXPECT_EQ(Secret("ClientId"), mode == "none" ? "-" : id) << mode;
    }
}

// With the server gone the game still starts on its local copies and its clock.
TEST_F(ClientServerTest, NoServerTheGameStartsOffline) {
    Run(2);
    const int port = server->Port();
    server->Kill();
    json r = Run(3, port);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["start"]["stages"].back(), "DB Load Info Done");
    EXPECT_GE(r["server"]["failed_requests"].get<int>(), 4) << "ping, three stamps and the update";
    EXPECT_EQ(r["server"]["queue"], 0);
    EXPECT_EQ(r["errors"], 0) << "being offline is not an error";
}
}  // namespace
