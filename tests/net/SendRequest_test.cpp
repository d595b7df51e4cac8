// The server client's request building on a recording transport, and its settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/app/Services.h"
#include "engine/net/FakeHttp.h"
#include "net/ServerManager.h"
#include "net/ServerSettings.h"

namespace {
// One captured request with the closure that answers it, so a test can send several requests first
// and complete them afterwards in whatever order it needs.
struct Call {
    std::string method, url, body;
    double timeout = 0;
    ServerManager::TextCallback done;
};

class SendRequestTest : public ::testing::Test {
protected:
    // Entry i here stands for request i in fake.Requests(). Collect relies on that match, so
    // nothing may be removed from or reordered in this list.
    std::vector<Call> calls;
    engine::FakeHttp fake;
    // Copied at construction, before SetUp swaps the HTTP factory. TearDown writes it back so that
    // later tests get the previous services.
    engine::Services saved = engine::Kernel();
    // The text requests the server client sent, each with the way to answer it.
    void Collect() {
        auto& sent = fake.Requests();
        // Starts where the last call stopped, so calling Collect again appends just the new
        // requests and the indices stay aligned.
        for (std::size_t i = calls.size(); i < sent.size(); ++i) {
            const engine::HttpRequest& r = sent[i].request;
            // The closure keeps the index i and not r, so it finds the request again when the
            // answer is given and does not rest on a reference into a list that may have grown.
            calls.push_back({r.method, r.url, r.body, r.timeoutSeconds,
                             [this, i](int code, const std::string& body, const std::string& error) {
                                 engine::HttpResult result;
                                 result.code = code, result.body = body, result.error = error;
                                 fake.Answer(i, result);
                             }});
        }
    }
    // The ServerManager settings are static and outlive a test, so those that shape the expected
    // URLs are set anew here. The fake factory goes in before ConnectFromSettings, so a connection
    // made there cannot pick up the previous one.
    void SetUp() override {
        ServerManager::Disconnect();
        engine::Kernel().http = fake.Factory();
        ServerManager::UseHttps = true;
        ServerManager::IPAddress = "10.1.2.3";
        ServerManager::ProjectName = "Sky";
        ServerManager::PortNo = "secretp";
        ServerManager::HttpPort = 80;
        ServerManager::HttpsPort = 81;
        // A fatal failure in SetUp makes gtest skip the test body, so a failed connection is
        // reported here and not as wrong URLs later. TearDown still runs.
        ASSERT_TRUE(ServerManager::ConnectFromSettings(""));
    }
    // Disconnects while the fake factory is still in place. The fake itself is a member and is
    // destroyed only after TearDown returns.
    void TearDown() override {
        ServerManager::Disconnect();
        engine::Kernel() = saved;
    }
};

TEST_F(SendRequestTest, UrlShapesTimeOutsAndBodies) {
    int answers = 0;
    auto count = [&](int, const std::string&) { ++answers; };
    ServerManager::SendRequest("GET", "later/abc", "", std::nullopt, count);
    ServerManager::SendRequest("PUT", "analytics", "filename=DA_x", std::string(R"({"id":"1"})"), count);
    ServerManager::SendRequest("PUT", "ad_finished", "", std::nullopt, count);
    // This is the kind that is dropped: of four requests three are recorded, and the third has the
    // empty body of ad_finished, not the "{}" passed here.
    ServerManager::SendRequest("POST", "client", "", std::string("{}"), count);
    Collect();
    ASSERT_EQ(calls.size(), 3u) << "an unknown kind sends nothing";
    // PortNo ends up as the p parameter of the query. The port after the host comes from HttpsPort
    // or HttpPort, depending on UseHttps.
    EXPECT_EQ(calls[0].url, "https://10.1.2.3:81/api/Sky/later/abc?p=secretp");
    EXPECT_EQ(calls[0].timeout, 10.0);
    EXPECT_EQ(calls[1].url, "https://10.1.2.3:81/api/Sky/analytics?p=secretp&filename=DA_x");
    EXPECT_EQ(calls[1].body, R"({"id":"1"})");
    EXPECT_EQ(calls[2].body, "") << "a PUT without a map sends the empty text";
    EXPECT_EQ(ServerManager::FileUrl("Career.txt"), "https://10.1.2.3:81/api/Sky/files/Career.txt?p=secretp");
    EXPECT_EQ(ServerManager::PingUrl(), "https://10.1.2.3:81/api/Sky/ping?p=secretp");
    // PingUrl reads the settings at the time of the call, so a change made after connecting shows
    // in the next URL without a reconnect.
    ServerManager::UseHttps = false;
    ServerManager::HttpPort = 8480;
    EXPECT_EQ(ServerManager::PingUrl(), "http://10.1.2.3:8480/api/Sky/ping?p=secretp");
    for (auto& c : calls) c.done(200, "ok", "");
    // Four callbacks were handed over and three answers counted, so the dropped request does not
    // report through its callback either.
    EXPECT_EQ(answers, 3);
}

TEST_F(SendRequestTest, FailuresCarryTheErrorAndARedactedUrlAndCallBackOnce) {
    std::vector<std::pair<int, std::string>> got;
    // The id travels in the URL path, and the error text quotes that URL. The loop below looks for
    // it there, along with the access parameter and the restore code of the second request.
    const std::string id = "5f0c1e2d3a4b5c6d7e8f9a0b";
    ServerManager::SendRequest("GET", "client_id/" + id, "", std::nullopt,
                               [&](int code, const std::string& text) { got.emplace_back(code, text); });
    ServerManager::SendRequest("PUT", "client_restore/4/abcdefg-1234", "", std::string("{}"),
                               [&](int code, const std::string& text) { got.emplace_back(code, text); });
    ServerManager::SendRequest("GET", "ping", "", std::nullopt, [&](int, const std::string&) {
        throw std::runtime_error("callback fault");  // logged, not passed on
    });
    // Compared as a difference, because the counter belongs to the whole client and earlier tests
    // may have raised it.
    const int failedBefore = ServerManager::FailedRequests();
    Collect();
    calls[0].done(404, "not here", "HTTP/1.1 404");
    calls[1].done(0, "", "Couldn't connect");
    calls[2].done(200, "2026-01-01 00:00:00", "");
    // Only the two failing requests write to got. The third callback throws, and its exception
    // must not escape from the done call above.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 404);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the error
    // line comes first and the URL follows on a line of its own.
    EXPECT_EQ(got[0].second.rfind("HTTP/1.1 404\nReqUrl: ", 0), 0u) << got[0].second;
    EXPECT_EQ(got[1].first, 0);
    for (auto& [code, text] : got) {
        EXPECT_EQ(text.find("secretp"), std::string::npos) << text;
        EXPECT_EQ(text.find(id), std::string::npos) << text;
        EXPECT_EQ(text.find("abcdefg-1234"), std::string::npos) << text;
        EXPECT_EQ(text.back(), '\n');
    }
    // The 404 and the code 0 count as failures. The 200 whose callback threw does not, hence two
    // and not three.
    EXPECT_EQ(ServerManager::FailedRequests(), failedBefore + 2);
}

// Pictures: the terrain loader lower-cases the project; what the server sends
// is kept only when it is a whole picture, never an error page.
TEST_F(SendRequestTest, PicturesAreKeptOnlyWhenTheyAreJpegOrPng) {
    std::vector<std::string> urls;
    std::vector<ServerManager::BytesCallback> pending;
    // Each picture request as it reaches the HTTP service, answered by the case.
    auto collect = [&] {
        auto& sent = fake.Requests();
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Answered requests stay in the recorder's list. Without this skip the second case
            // would find two entries in pending and stop at the size check.
            if (sent[i].answered) continue;
            urls.push_back(sent[i].request.url);
            pending.push_back([this, i](int code, const std::vector<std::uint8_t>& bytes, const std::string& error) {
                engine::HttpResult result;
                result.code = code, result.body.assign(bytes.begin(), bytes.end()), result.error = error;
                fake.Answer(i, result);
            });
        }
    };
    struct Case {
        const char* name;
        int code;
        std::vector<std::uint8_t> body;
        bool kept;
    } cases[] = {
        {"jpeg", 200, {0xFF, 0xD8, 0xFF, 0xE0, 1, 2}, true},
        {"png", 200, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, true},
        {"html error page", 200, {'<', 'h', 't', 'm', 'l', '>'}, false},
        {"empty", 200, {}, false},
        {"bare signature", 200, {0xFF, 0xD8, 0xFF}, false},
        {"not found", 404, {0xFF, 0xD8, 0xFF, 0xE0}, false},
    };
    // A picture is kept when the code is 200 and its signature is followed by more data. The three
    // JPEG signature bytes alone are refused, and so are JPEG bytes that arrive with a 404.
    for (const auto& c : cases) {
        bool called = false, ok = false;
        // No body in the table has 99 bytes, so a size of 0 after the call must have been written
        // by the callback.
        std::size_t size = 99;
        std::string error;
        ServerManager::FetchPicture("Lv2-0x0.jpg", true, [&](bool good, const std::vector<std::uint8_t>& bytes,
                                                            const std::string& e) {
            called = true, ok = good, size = bytes.size(), error = e;
        });
        collect();
        ASSERT_EQ(pending.size(), 1u) << c.name;
        // The error text is empty for a 200, so the page, empty and bare signature cases have to
        // be refused on their bytes alone.
        pending[0](c.code, c.body, c.code == 200 ? "" : "HTTP 404");
        pending.clear();
        EXPECT_TRUE(called) << c.name;
        EXPECT_EQ(ok, c.kept) << c.name;
        EXPECT_EQ(size, c.kept ? c.body.size() : 0u) << c.name;
        if (!c.kept) {
            EXPECT_EQ(error.find("secretp"), std::string::npos) << c.name << ": " << error;
        }
    }
    // ProjectName is "Sky" and FileUrl keeps that spelling, but this path has "sky". The Textures
    // folder is added in front of the name as well.
    EXPECT_EQ(urls[0], "https://10.1.2.3:81/api/sky/files/Textures/Lv2-0x0.jpg?p=secretp");
}

// One object is changed step by step, so the order matters: use_https stays false from the JSON
// onwards, and the later MayConnect checks depend on it.
TEST(ServerSettingsTest, FileThenEnvironmentAndPlainHttpOnlyToLoopbackOrByChoice) {
    ServerSettings s;
    EXPECT_TRUE(s.useHttps);
    EXPECT_EQ(s.httpPort, 80);
    EXPECT_EQ(s.httpsPort, 81);
    EXPECT_EQ(s.dbName, "commondb.dat");
    // The result is true although http_port holds text: that member is skipped and the others are
    // applied. A document that is an array, as in the last check on s, gives false.
    EXPECT_TRUE(s.ApplyJson(R"({"address":"game.example.org","https_port":8443,"use_https":false,
                               "access_param":"k1","project":"skylance","http_port":"bad"})"));
    EXPECT_EQ(s.address, "game.example.org");
    EXPECT_EQ(s.httpsPort, 8443);
    EXPECT_EQ(s.httpPort, 80) << "a bad value keeps the previous one";
    std::string why;
    EXPECT_FALSE(s.MayConnect(&why)) << "plain HTTP to another machine";
    EXPECT_NE(why.find("SKYLANCE_ALLOW_PLAIN_HTTP"), std::string::npos);
    s.allowPlainHttp = true;
    EXPECT_TRUE(s.MayConnect());
    s.allowPlainHttp = false;
    s.address = "127.0.0.1";
    EXPECT_TRUE(s.MayConnect());
    // Being offline outweighs the loopback address that was accepted just before.
    s.offline = true;
    EXPECT_FALSE(s.MayConnect());
    EXPECT_FALSE(s.ApplyJson("[1]"));

    // A value that would change the URL around it is refused.
    ServerSettings t;
    t.ApplyJson(R"({"address":"evil.org/x?","access_param":"a&b=c","project":"../x"})");
    EXPECT_EQ(t.address, "127.0.0.1");
    EXPECT_EQ(t.accessParam, "skylance");
    EXPECT_EQ(t.project, "skylance");

    ::setenv("SKYLANCE_HTTP_PORT", "8480", 1);
    ::setenv("SKYLANCE_USE_HTTPS", "0", 1);
    // The variables have to be set before this call, which reads them. The checks are EXPECT and
    // not ASSERT, so a mismatch still reaches the unsetenv lines and the variables do not leak
    // into later tests of the same process.
    ServerSettings e = ServerSettings::Resolve("");
    EXPECT_EQ(e.httpPort, 8480);
    EXPECT_FALSE(e.useHttps);
    ::unsetenv("SKYLANCE_HTTP_PORT");
    ::unsetenv("SKYLANCE_USE_HTTPS");
}
}  // namespace
