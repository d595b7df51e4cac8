/*
 * Runs the HTTP client against a real Node server on the loopback address and checks what arrives
 * on both sides. A test fills in a request, sends it and then polls until the callback has stored
 * the result, because callbacks run only inside Poll(). The peer's /echo path answers with a JSON
 * description of the request it got, which lets a test inspect the method, headers and body as
 * sent. Other paths give a chosen status, delay or size. The TLS test starts a peer of its own,
 * and the URL masking test needs no server.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "NodePeer.h"
#include "TestCert.h"
#include "engine/base/Log.h"

namespace {

using engine::HttpClient;
using engine::HttpClientOptions;
using engine::HttpRequest;
using engine::HttpResult;
using nettest::PumpUntil;

// One peer serves the whole suite, since starting Node for each test would be slow and no test
// here changes the server. Each test makes its own client, so requests in flight and options do
// not carry over.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without Node peer_ stays null. SetUp() then skips and returns before it reads the port,
        // so the null pointer is not used.
        if (nettest::FindNode().empty()) return;
        peer_ = new nettest::NodePeer;
        peer_->Start("http-server.js");
    }
    static void TearDownTestSuite() {
        // The destructor of NodePeer stops the child process and waits for it. Deleting null does
        // nothing, which covers the run without Node.
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        SKIP_WITHOUT_NODE();
        ASSERT_NE(peer_->Port(), 0) << "the HTTP peer did not start";
    }

    static std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(peer_->Port()) + path;
    }

    // Sends one request and polls until it finishes.
    static HttpResult Run(HttpClient& client, HttpRequest request, double seconds = 10) {
        // The callback writes to these locals by reference and runs on this thread, inside the
        // polling below. If the time runs out, the checks record a failure and the caller gets a
        // default result, so callers still check the code themselves.
        HttpResult out;
        bool done = false;
        auto handle = client.Send(std::move(request), [&](const HttpResult& r) {
            out = r;
            done = true;
        });
        EXPECT_TRUE(handle.Valid());
        EXPECT_TRUE(PumpUntil([&] { client.Poll(); }, [&] { return done; }, seconds));
        EXPECT_TRUE(handle.Done());
        return out;
    }

    static nettest::NodePeer* peer_;
};
nettest::NodePeer* HttpClientTest::peer_ = nullptr;

TEST_F(HttpClientTest, GetCarriesHeadersAndReturnsBody) {
    HttpClient client;
    HttpRequest req;
    req.url = Url("/echo?p=abc");
    req.headers = {{"Cache-Control", "max-age=0, no-cache, no-store"}, {"Pragma", "no-cache"}};
    const HttpResult r = Run(client, req);
    ASSERT_EQ(r.code, 200) << r.error;
    EXPECT_FALSE(r.Failed());
    EXPECT_TRUE(r.error.empty());
    const auto echo = nlohmann::json::parse(r.Text());
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["url"], "/echo?p=abc");
    // Node lists header names in lower case, so the look-up uses that form and not the one sent.
    EXPECT_EQ(echo["headers"]["cache-control"], "max-age=0, no-cache, no-store");
    EXPECT_EQ(echo["headers"]["pragma"], "no-cache");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, PutSendsBodyChunkedOrWithLength) {
    struct Case {
        std::string body;
        bool chunked;
    };
    // The non-ASCII name makes the byte count differ from the character count, and the 200000-byte
    // body is large enough to need several reads and writes.
    const Case cases[] = {
        {R"({"name":"خلبان","gold":"120"})", true},
        {R"({"name":"pilot"})", false},
        {"", true},  // no map: the empty text, still a JSON PUT
        {std::string(200000, 'a'), true},
    };
    HttpClient client;
    for (const auto& c : cases) {
        HttpRequest req;
        req.method = "PUT";
        req.url = Url("/echo");
        req.body = c.body;
        req.chunked = c.chunked;
        req.timeoutSeconds = 10;
        const HttpResult r = Run(client, req);
        ASSERT_EQ(r.code, 200) << r.error;
        const auto echo = nlohmann::json::parse(r.Text());
        SCOPED_TRACE(c.body.substr(0, 40));
        EXPECT_EQ(echo["method"], "PUT");
        EXPECT_EQ(echo["body"], c.body);
        EXPECT_EQ(echo["headers"]["content-type"], "application/json");
        // With an Expect header the client would hold the body back until the server answers 100
        // Continue, which costs a delay on servers that do not.
        EXPECT_FALSE(echo["headers"].contains("expect"));
        if (c.chunked) {
            EXPECT_EQ(echo["headers"]["transfer-encoding"], "chunked");
            // HTTP does not allow a length next to chunked encoding, so exactly one of the two may
            // be present.
            EXPECT_FALSE(echo["headers"].contains("content-length"));
        } else {
            EXPECT_EQ(echo["headers"]["content-length"], std::to_string(c.body.size()));
        }
    }
}

TEST_F(HttpClientTest, StatusCodesDecideFailure) {
    struct Case {
        int code;
        bool failed;
    };
    HttpClient client;
    // 204 has no body and still counts as success. The failing statuses set an error text but keep
    // the server's body, so a caller can read the reason from it.
    for (const Case c : {Case{200, false}, Case{204, false}, Case{404, true}, Case{500, true}}) {
        HttpRequest req;
        req.url = Url("/status/" + std::to_string(c.code));
        const HttpResult r = Run(client, req);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.Failed(), c.failed) << c.code;
        EXPECT_EQ(r.error.empty(), !c.failed) << c.code;
        if (c.failed) {
            EXPECT_EQ(r.Text(), "status " + std::to_string(c.code));
        }
    }
}

TEST_F(HttpClientTest, TimeOutGivesCodeZero) {
    HttpClient client;
    HttpRequest req;
    req.url = Url("/delay?ms=8000");
    req.timeoutSeconds = 0.5;
    const auto start = std::chrono::steady_clock::now();
    const HttpResult r = Run(client, req);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.Failed());
    // Leaving out the first letter matches both "Timeout" and "timeout".
    EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
    // Slightly under the 0.5 s limit, to allow for differences between timers, yet high enough to
    // show that the client did wait.
    EXPECT_GE(took, 0.45);
    EXPECT_LT(took, 5.0);  // far below the peer's 8 s: the time-out, not the answer, ended it
}

TEST_F(HttpClientTest, ConnectionRefusedGivesCodeZero) {
    HttpClient client;
    HttpRequest req;
    // The port was bound once and released, so nothing listens there and the system refuses the
    // connection at once.
    req.url = "http://127.0.0.1:" + std::to_string(nettest::UnusedPort()) + "/echo";
    const HttpResult r = Run(client, req);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, RefusedRequestsSendNothingAndNeverCallBack) {
    HttpClient client;
    // Read before the sends, so that only the growth counts: one warning for each of the three
    // refusals.
    const std::size_t warnings = engine::Log::WarningCount();
    bool called = false;
    HttpRequest post;
    post.method = "POST";
    post.url = Url("/echo");
    HttpRequest injected;
    injected.url = Url("/echo");
    // The line break would end this header and start a second one, so the whole request has to be
    // refused.
    injected.headers = {{"X-Test", "a\r\nX-Evil: 1"}};
    HttpRequest file;
    file.url = "file:///etc/passwd";
    for (const HttpRequest& req : {post, injected, file}) {
        EXPECT_FALSE(client.Send(req, [&](const HttpResult&) { called = true; }).Valid());
    }
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_EQ(engine::Log::WarningCount(), warnings + 3);
    // The condition never holds, so this polls for the full 0.2 s and gives a late callback the
    // chance to show itself.
    PumpUntil([&] { client.Poll(); }, [] { return false; }, 0.2);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, BinaryBodyReadsAsBytes) {
    HttpClient client;
    HttpRequest req;
    req.url = Url("/bytes");
    const HttpResult r = Run(client, req);
    ASSERT_EQ(r.code, 200);
    const auto bytes = r.Bytes();
    ASSERT_EQ(bytes.size(), 256u);
    // The peer sends each value from 0 to 255 in order. A body handled as a C string would end at
    // the first byte, and signed characters would go wrong from 128 up.
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i);
}

TEST_F(HttpClientTest, ResponseSizeCap) {
    HttpClientOptions options;
    options.maxResponseBytes = 1 << 20;
    HttpClient client(options);
    struct Case {
        std::string path;
        long code;
    };
    const Case cases[] = {
        {"/huge?bytes=1048576", 200},           // exactly the cap
        {"/huge?bytes=1048577", 0},             // chunked: found while reading
        {"/huge?bytes=3000000&length=1", 0},    // announced length over the cap
    };
    for (const auto& c : cases) {
        HttpRequest req;
        req.url = Url(c.path);
        const HttpResult r = Run(client, req);
        EXPECT_EQ(r.code, c.code) << c.path << ": " << r.error;
        if (c.code == 0) {
            EXPECT_TRUE(r.Failed());
            // The part read before the cap was hit is thrown away, and the code is 0 although the
            // server did answer.
            EXPECT_TRUE(r.body.empty());
        } else {
            EXPECT_EQ(r.body.size(), 1u << 20);
        }
    }
}

TEST_F(HttpClientTest, CallbacksRunInsidePollInOrderOfCompletion) {
    HttpClient client;
    std::vector<int> order;
    // Set only around client.Poll() in the loop below, so a callback that finds it false was run
    // from somewhere else.
    bool inPoll = false;
    bool outsidePoll = false;
    const auto mainThread = std::this_thread::get_id();
    bool otherThread = false;
    for (int ms : {600, 100, 350}) {
        HttpRequest req;
        req.url = Url("/delay?ms=" + std::to_string(ms));
        // ms is captured by value, because the loop variable is gone by the time the callback
        // runs.
        client.Send(req, [&, ms](const HttpResult& r) {
            EXPECT_EQ(r.code, 200);
            order.push_back(ms);
            outsidePoll = outsidePoll || !inPoll;
            otherThread = otherThread || std::this_thread::get_id() != mainThread;
        });
    }
    EXPECT_EQ(client.InFlight(), 3u);
    PumpUntil([&] { inPoll = true; client.Poll(); inPoll = false; }, [&] { return order.size() == 3; });
    // Sent as 600, 100, 350 but finished by delay. This also shows that the requests run side by
    // side: one after the other they would finish in the order sent.
    EXPECT_EQ(order, (std::vector<int>{100, 350, 600}));
    EXPECT_FALSE(outsidePoll);
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, CancelledRequestNeverCallsBack) {
    HttpClient client;
    bool called = false;
    HttpRequest req;
    req.url = Url("/delay?ms=200");
    auto handle = client.Send(req, [&](const HttpResult&) { called = true; });
    client.Poll();
    EXPECT_TRUE(client.Cancel(handle.Id()));
    // The first call already ended the request, so a second one finds nothing to cancel.
    EXPECT_FALSE(client.Cancel(handle.Id()));
    EXPECT_TRUE(handle.Done());
    EXPECT_TRUE(handle.Cancelled());
    EXPECT_TRUE(handle.Result().Failed());
    EXPECT_EQ(client.InFlight(), 0u);
    // Polls well past the 200 ms at which the peer would have answered.
    PumpUntil([&] { client.Poll(); }, [] { return false; }, 0.5);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, HandleCanBeAwaitedWithoutCallback) {
    HttpClient client;
    HttpRequest req;
    req.url = Url("/status/404");
    auto handle = client.Send(req);
    EXPECT_FALSE(handle.Done());
    // A result read too early looks like a failure, so code that waits on a handle must test
    // Done() first.
    EXPECT_TRUE(handle.Result().Failed());  // not finished yet
    ASSERT_TRUE(PumpUntil([&] { client.Poll(); }, [&] { return handle.Done(); }));
    EXPECT_EQ(handle.Result().code, 404);
    EXPECT_FALSE(handle.Cancelled());
}

TEST_F(HttpClientTest, CallbackMaySendAndMayThrow) {
    HttpClient client;
    int second = 0;
    HttpRequest req;
    req.url = Url("/echo");
    // The callback starts another request while Poll() is still delivering, then throws. Poll()
    // has to survive both, and the second request must still complete. req and second outlive both
    // callbacks, so capturing them by reference holds.
    client.Send(req, [&](const HttpResult&) {
        client.Send(req, [&](const HttpResult& r) { second = static_cast<int>(r.code); });
        throw std::runtime_error("game code failed");
    });
    ASSERT_TRUE(PumpUntil([&] { client.Poll(); }, [&] { return second != 0; }));
    EXPECT_EQ(second, 200);
}

TEST(HttpClientTls, CertificateIsValidated) {
    SKIP_WITHOUT_NODE();
    nettest::TestCert cert;
    ASSERT_TRUE(cert.Ok());
    nettest::NodePeer peer;
    const int port = peer.Start("http-server.js", {"--key", cert.KeyFile(), "--cert", cert.CertFile()});
    ASSERT_NE(port, 0);
    auto fetch = [&](HttpClient& client, const std::string& host) {
        HttpResult out;
        bool done = false;
        HttpRequest req;
        req.url = "https://" + host + ":" + std::to_string(port) + "/echo";
        client.Send(req, [&](const HttpResult& r) {
            out = r;
            done = true;
        });
        // A bounded wait, generous for slow builds: loading the system's
        // certificates and the handshake take seconds under the sanitizers.
        EXPECT_TRUE(PumpUntil([&] { client.Poll(); }, [&] { return done; }, 60));
        return out;
    };
    HttpClient untrusting;
    const HttpResult refused = fetch(untrusting, "127.0.0.1");
    EXPECT_EQ(refused.code, 0);
    // The error must name the certificate; code 0 alone could also mean that the peer was not
    // reachable.
    EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;

    HttpClientOptions options;
    // The peer's own certificate is given as an extra authority, which is the only difference from
    // the refused client.
    options.extraCaFile = cert.CertFile();
    HttpClient trusting(options);
    const HttpResult ok = fetch(trusting, "127.0.0.1");
    EXPECT_EQ(ok.code, 200) << ok.error;
}

TEST(RedactUrl, MasksQueryValuesAndCredentials) {
    // Names stay readable and only values are masked. A parameter without "=" is masked whole,
    // since it may itself be the value; the empty one between "&&" stays empty, b gets a mask
    // though it has no value, and the fragment is kept. User and password share one mask.
    const std::pair<const char*, const char*> cases[] = {
        {"https://10.0.0.1:81/api/Game/ping?p=secret", "https://10.0.0.1:81/api/Game/ping?p=***"},
        {"http://h/api/x/files/a.txt?p=s&time=1", "http://h/api/x/files/a.txt?p=***&time=***"},
        {"http://h/x?token", "http://h/x?***"},
        {"http://h/x?a=1&&b=#frag", "http://h/x?a=***&&b=***#frag"},
        {"http://user:pw@h:80/x?p=1", "http://***@h:80/x?p=***"},
        {"http://h/no-query", "http://h/no-query"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(engine::RedactUrl(in), out) << in;
}

}  // namespace
