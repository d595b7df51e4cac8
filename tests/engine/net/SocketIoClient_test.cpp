/*
 * Runs the Socket.IO client against a real Node server and checks connecting, event delivery,
 * queue limits, reconnection and closing. The network side works on its own thread and puts events
 * in an inbox; the handlers run when the test polls. A Recorder registers the handlers, notes each
 * event they get, and does the polling so that it can tell whether a handler ran at the right time
 * and on the right thread. Most waits poll until a condition holds, while fixed waits give
 * something unwanted the time to happen.
 */
#include "engine/net/SocketIoClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "NodePeer.h"
#include "TestCert.h"
#include "engine/base/Log.h"
#include "engine/net/SocketIoJson.h"

namespace {

using engine::SocketIoClient;
using engine::SocketIoOptions;
using nettest::PumpUntil;

// Sleeps without polling, so arriving events pile up in the client's inbox. Tests that need the
// client to stay polled use PollUntil() with a condition that never holds.
void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Records what the handlers saw, and on which thread and whether inside Poll().
struct Recorder {
    // Event name and raw JSON text, in the order of delivery.
    std::vector<std::pair<std::string, std::string>> seen;
    bool inPoll = false;
    bool outsidePoll = false;
    bool otherThread = false;
    // Taken when the Recorder is made, so it must be made on the thread that polls.
    std::thread::id mainThread = std::this_thread::get_id();

    void Listen(SocketIoClient& client, std::initializer_list<const char*> events) {
        for (const char* e : events) {
            // The handler keeps a pointer to this Recorder, so the Recorder must stay alive and in
            // place while handlers can run. The name is copied into the handler.
            client.On(e, [this, name = std::string(e)](const std::string& data) {
                seen.emplace_back(name, data);
                // Once set, both flags stay set, so a single wrong call among many still shows at
                // the end of the test.
                outsidePoll = outsidePoll || !inPoll;
                otherThread = otherThread || std::this_thread::get_id() != mainThread;
            });
        }
    }
    std::size_t Count(const std::string& event) const {
        return std::count_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == event; });
    }
    std::vector<std::string> Data(const std::string& event) const {
        std::vector<std::string> out;
        for (const auto& s : seen) {
            if (s.first == event) out.push_back(s.second);
        }
        return out;
    }
    // Tests that check outsidePoll must poll through here; a direct client.Poll() would make
    // correct handler calls look misplaced.
    void Poll(SocketIoClient& client) {
        inPoll = true;
        client.Poll();
        inPoll = false;
    }
    bool PollUntil(SocketIoClient& client, const std::function<bool()>& done, double seconds = 10) {
        return PumpUntil([&] { Poll(client); }, done, seconds);
    }
};

// Retry delays of 0.1 to 0.3 s let a test see several attempts, or the lack of them, in under a
// second.
SocketIoOptions FastRetry() {
    SocketIoOptions o;
    o.reconnectDelayMin = 0.1;
    o.reconnectDelayMax = 0.3;
    o.connectTimeout = 3;
    return o;
}

// Each test gets a peer of its own, because some of them stop, freeze or restart it.
class SocketIoClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_NODE();
        // A short heartbeat: the server drops a client that does not answer its pings.
        port_ = peer_.Start("socketio-server.js", {"--ping-interval", "200", "--ping-timeout", "300"});
        ASSERT_NE(port_, 0) << "the Socket.IO peer did not start";
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Returns as soon as the client reports the connection. Events the server sends right after
    // it, such as its greeting, may still be on their way.
    bool ConnectAndWait(SocketIoClient& client, Recorder& rec) {
        client.Connect(Url());
        return rec.PollUntil(client, [&] { return client.Connected(); });
    }

    nettest::NodePeer peer_;
    int port_ = 0;
};

TEST_F(SocketIoClientTest, ConnectsAndEchoesEvents) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect", "welcome", "echo"});
    // Emit() refuses while there is no connection and does not keep the event for later, so the
    // echo count further down is not thrown off by one.
    EXPECT_FALSE(client.Emit("echo", "{}"));  // not connected yet
    ASSERT_TRUE(ConnectAndWait(client, rec));
    EXPECT_TRUE(client.Active());

    // The "connect" data carries the namespace sid; the server greets with the same.
    const auto sid = nlohmann::json::parse(rec.Data("connect").at(0)).at("sid");
    ASSERT_TRUE(rec.PollUntil(client, [&] { return rec.Count("welcome") == 1; }));
    EXPECT_EQ(nlohmann::json::parse(rec.Data("welcome")[0]).at("sid"), sid);

    const std::vector<std::string> payloads = {
        R"({"id":"a1b2","match":"7","xyz":"1.5,2,-3","name":"خلبان"})",  // member order kept, raw UTF-8
        R"("text")",
        R"(42)",
        R"({"nested":{"z":1,"a":[true,null]}})",
    };
    for (const auto& p : payloads) ASSERT_TRUE(client.Emit("echo", p));
    ASSERT_TRUE(rec.PollUntil(client, [&] { return rec.Count("echo") == payloads.size(); }));
    // Compares the raw text, so a payload that was parsed and written again with other spacing,
    // member order or escapes would fail.
    EXPECT_EQ(rec.Data("echo"), payloads);
    EXPECT_FALSE(rec.outsidePoll);
    EXPECT_FALSE(rec.otherThread);
}

TEST_F(SocketIoClientTest, JsonHelpersKeepMemberOrder) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    std::vector<nlohmann::ordered_json> got;
    engine::OnJson(client, "echo", [&](const nlohmann::ordered_json& j) { got.push_back(j); });
    ASSERT_TRUE(ConnectAndWait(client, rec));
    nlohmann::ordered_json pos;
    pos["id"] = "p1";
    pos["match"] = "m9";
    pos["xyz"] = "1.25,0,-4";
    ASSERT_TRUE(engine::EmitJson(client, "echo", pos));
    // The null pointer becomes JSON null, which travels as a normal value and still calls the
    // handler.
    ASSERT_TRUE(engine::EmitJson(client, "echo", nullptr));
    ASSERT_TRUE(rec.PollUntil(client, [&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].dump(), R"({"id":"p1","match":"m9","xyz":"1.25,0,-4"})");
    EXPECT_TRUE(got[1].is_null());
}

TEST_F(SocketIoClientTest, EventsWaitForPoll) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"tick"});
    ASSERT_TRUE(ConnectAndWait(client, rec));
    ASSERT_TRUE(client.Emit("burst", R"({"count":50})"));
    Pause(0.5);  // the events arrive on the network thread meanwhile
    // Half a second of network traffic must not call a single handler, because this thread has not
    // polled yet.
    EXPECT_EQ(rec.Count("tick"), 0u);
    rec.Poll(client);
    // Only some ticks are required here, as the rest of the burst may still be on its way; the
    // wait below collects them.
    EXPECT_GT(rec.Count("tick"), 0u);
    ASSERT_TRUE(rec.PollUntil(client, [&] { return rec.Count("tick") == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rec.Data("tick")[i], R"({"i":)" + std::to_string(i) + "}");
    EXPECT_FALSE(rec.outsidePoll);
    EXPECT_FALSE(rec.otherThread);
}

TEST_F(SocketIoClientTest, FullInboxDropsOldestEventsAndCountsThem) {
    SocketIoOptions options = FastRetry();
    options.maxQueuedEvents = 10;
    SocketIoClient client(options);
    Recorder rec;
    rec.Listen(client, {"connect", "welcome", "tick"});
    ASSERT_TRUE(ConnectAndWait(client, rec));
    // The greeting is an event too: out of the inbox first, so only ticks compete.
    ASSERT_TRUE(rec.PollUntil(client, [&] { return rec.Count("welcome") == 1; }));
    ASSERT_TRUE(client.Emit("burst", R"({"count":50})"));
    Pause(1.0);                           // most or all of the burst reaches the inbox before the next poll
    std::vector<std::vector<int>> polls;  // the ticks each poll handed over
    const auto tickNo = [](const std::string& data) { return nlohmann::json::parse(data).at("i").get<int>(); };
    // Each step compares the tick list before and after one poll to see what that poll delivered.
    // Tick 49 ends the wait: it is the newest, so a full inbox drops older ones in its favour.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::size_t before = rec.Count("tick");
            rec.Poll(client);
            const auto all = rec.Data("tick");
            std::vector<int> batch;
            for (std::size_t k = before; k < all.size(); ++k) batch.push_back(tickNo(all[k]));
            if (!batch.empty()) polls.push_back(batch);
        },
        [&] { return !polls.empty() && polls.back().back() == 49; }));
    std::size_t delivered = 0;
    // Kept across the batches, so ticks may be missing between two polls but may not repeat or go
    // back.
    int previous = -1;
    for (const auto& batch : polls) {
        // If all fifty arrive before the first poll, it delivers 40 to 49 as one batch of ten and
        // the other forty count as dropped.
        EXPECT_LE(batch.size(), 10u);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            EXPECT_GT(batch[k], previous);  // order kept
            // What survives inside one poll is the newest run, nothing skipped inside it.
            if (k > 0) {
                EXPECT_EQ(batch[k], batch[k - 1] + 1);
            }
            previous = batch[k];
        }
        delivered += batch.size();
    }
    // Nothing may vanish uncounted: each tick was either delivered or added to the drop counter.
    EXPECT_EQ(delivered + client.DroppedEvents(), 50u);
    EXPECT_GT(client.DroppedEvents(), 0u);  // fifty cannot pass a ten-event inbox in one second's poll
    // The connection change is never what gets dropped.
    EXPECT_EQ(rec.Count("connect"), 1u);
}

TEST_F(SocketIoClientTest, SendsAreBoundedAndAccounted) {
    struct Case {
        const char* name;
        bool isVolatile;
    };
    // Both kinds of send go through the same steps. They differ in what is lost under load: the
    // queue gives up its oldest entries, while a volatile event is given up when the link is busy.
    for (const Case& c : {Case{"queued", false}, Case{"volatile", true}}) {
        SCOPED_TRACE(c.name);
        SocketIoOptions options = FastRetry();
        options.maxQueuedSends = 4;
        SocketIoClient client(options);
        Recorder rec;
        rec.Listen(client, {"echo"});
        EXPECT_FALSE(c.isVolatile ? client.EmitVolatile("echo", "{}") : client.Emit("echo", "{}"));
        ASSERT_TRUE(ConnectAndWait(client, rec));
        // Far more than the four places in the queue, and sent in a tight loop, so that the sends
        // can outrun the network thread.
        constexpr int kSent = 300;
        for (int i = 0; i < kSent; ++i) {
            const std::string data = R"({"n":)" + std::to_string(i) + "}";
            // True means the event was accepted, not that it will arrive; one that is dropped
            // shows up only in the counters.
            ASSERT_TRUE(c.isVolatile ? client.EmitVolatile("echo", data) : client.Emit("echo", data));
        }
        const auto dropped = [&] { return c.isVolatile ? client.DroppedVolatile() : client.DroppedSends(); };
        // Waits until each send is accounted for, for example 120 echoes and 180 drops. Waiting
        // for 300 echoes could fail, since drops are allowed.
        ASSERT_TRUE(rec.PollUntil(client, [&] { return rec.Count("echo") + dropped() == kSent; }));
        const auto echoes = rec.Data("echo");
        ASSERT_FALSE(echoes.empty());
        int previous = -1;
        for (const auto& e : echoes) {
            const int n = nlohmann::json::parse(e).at("n");
            EXPECT_GT(n, previous);  // order kept, no repeats
            previous = n;
        }
        // The first volatile finds the link idle; a bounded queue keeps the newest.
        EXPECT_EQ(nlohmann::json::parse(echoes.front()).at("n"), 0);
        // A full queue makes room by dropping older entries, so the last event, number 299, must
        // arrive. A volatile event has no such promise.
        if (!c.isVolatile) {
            EXPECT_EQ(previous, kSent - 1);
        }
        // The counter of the other kind must not move, so the two losses can be told apart.
        EXPECT_EQ(c.isVolatile ? client.DroppedSends() : client.DroppedVolatile(), 0u);
    }
}

TEST_F(SocketIoClientTest, AnswersServerPingsAndStaysConnected) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect", "disconnect", "echo"});
    ASSERT_TRUE(ConnectAndWait(client, rec));
    // The server gives up a silent client after 0.2 + 0.3 = 0.5 s, so lasting 2 s needs answers to
    // its pings.
    rec.PollUntil(client, [] { return false; }, 2.0);  // ten heartbeats
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(rec.Count("disconnect"), 0u);
    EXPECT_EQ(rec.Count("connect"), 1u);
    ASSERT_TRUE(client.Emit("echo", R"({"k":"v"})"));
    EXPECT_TRUE(rec.PollUntil(client, [&] { return rec.Count("echo") == 1; }));
}

TEST_F(SocketIoClientTest, ReconnectsAfterServerRestartWithHandlersKept) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect", "disconnect", "echo"});
    ASSERT_TRUE(ConnectAndWait(client, rec));

    peer_.Stop();
    ASSERT_TRUE(rec.PollUntil(client, [&] { return !client.Connected(); }));
    EXPECT_EQ(rec.Count("disconnect"), 1u);
    // Active() stays true while the client is trying to get back, even though Connected() is
    // false.
    EXPECT_TRUE(client.Active());
    EXPECT_FALSE(client.Emit("echo", "{}"));
    Pause(0.5);  // a few failed tries while the server is away

    // The client keeps retrying the address it was first given, so the new server must take the
    // same port.
    ASSERT_EQ(peer_.Start("socketio-server.js", {"--port", std::to_string(port_)}), port_);
    ASSERT_TRUE(rec.PollUntil(client, [&] { return client.Connected(); }));
    // The second "connect" reaches the handlers registered at the start; the test neither calls
    // Connect() nor registers anything again.
    EXPECT_EQ(rec.Count("connect"), 2u);
    ASSERT_TRUE(client.Emit("echo", R"({"after":"restart"})"));
    ASSERT_TRUE(rec.PollUntil(client, [&] { return rec.Count("echo") == 1; }));
    EXPECT_EQ(rec.Data("echo")[0], R"({"after":"restart"})");
}

TEST_F(SocketIoClientTest, SilentServerCountsAsLostAndIsRejoined) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect", "disconnect", "echo"});
    ASSERT_TRUE(ConnectAndWait(client, rec));
    // The TCP link stays up, but the pings stop: after pingInterval + pingTimeout
    // (0.5 s here) the client must give the link up by itself.
    peer_.Freeze();
    ASSERT_TRUE(rec.PollUntil(client, [&] { return !client.Connected(); }, 5));
    EXPECT_EQ(rec.Count("disconnect"), 1u);
    peer_.Thaw();
    // The old link was given up, so the thawed server sees a new connection and the client reports
    // a second "connect".
    ASSERT_TRUE(rec.PollUntil(client, [&] { return client.Connected(); }));
    EXPECT_EQ(rec.Count("connect"), 2u);
    ASSERT_TRUE(client.Emit("echo", "{}"));
    EXPECT_TRUE(rec.PollUntil(client, [&] { return rec.Count("echo") == 1; }));
}

TEST_F(SocketIoClientTest, KeepsTryingUntilTheServerAppears) {
    peer_.Stop();
    // A port other than the stopped peer's, known beforehand so that the client can start trying
    // before any server is there.
    const int port = nettest::UnusedPort();
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect"});
    client.Connect("ws://127.0.0.1:" + std::to_string(port));
    // With at most 0.3 s between attempts, this leaves time for failed tries, which must not make
    // the client give up.
    rec.PollUntil(client, [] { return false; }, 0.6);
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(client.Active());
    ASSERT_EQ(peer_.Start("socketio-server.js", {"--port", std::to_string(port)}), port);
    EXPECT_TRUE(rec.PollUntil(client, [&] { return client.Connected(); }));
    EXPECT_EQ(rec.Count("connect"), 1u);
}

TEST_F(SocketIoClientTest, ServerDisconnectDoesNotReconnect) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect", "disconnect"});
    ASSERT_TRUE(ConnectAndWait(client, rec));
    ASSERT_TRUE(client.Emit("kick", ""));
    ASSERT_TRUE(rec.PollUntil(client, [&] { return !client.Active(); }));
    // The reason arrives as JSON text, so the quotes belong to the expected string.
    EXPECT_EQ(rec.Data("disconnect"), std::vector<std::string>{R"("io server disconnect")"});
    // More than twice the longest retry delay, so a client that still meant to reconnect would
    // have done so by now.
    rec.PollUntil(client, [] { return false; }, 0.8);
    EXPECT_EQ(rec.Count("connect"), 1u);
    EXPECT_FALSE(client.Connected());
}

TEST_F(SocketIoClientTest, CloseDropsQueuedEventsAndStops) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    rec.Listen(client, {"connect", "disconnect", "tick"});
    ASSERT_TRUE(ConnectAndWait(client, rec));
    ASSERT_TRUE(client.Emit("burst", R"({"count":20})"));
    // Lets ticks reach the inbox undelivered, so that Close() has something to discard.
    Pause(0.3);
    client.Close();
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(client.Active());
    // No poll has run since Close(), so Close() itself must have called the "disconnect" handler
    // before it returned.
    EXPECT_EQ(rec.Data("disconnect"), std::vector<std::string>{R"("io client disconnect")"});
    rec.PollUntil(client, [] { return false; }, 0.5);
    // Ticks that were already waiting are thrown away, so polling after Close() must not hand them
    // over.
    EXPECT_EQ(rec.Count("tick"), 0u);
    EXPECT_EQ(rec.Count("connect"), 1u);
    EXPECT_FALSE(client.Emit("echo", "{}"));

    // The same client connects again, with the same handlers.
    ASSERT_TRUE(ConnectAndWait(client, rec));
    EXPECT_EQ(rec.Count("connect"), 2u);
}

TEST_F(SocketIoClientTest, RefusesBadInput) {
    SocketIoClient client(FastRetry());
    Recorder rec;
    const std::size_t warnings = engine::Log::WarningCount();
    client.Connect("ftp://127.0.0.1:1");
    EXPECT_FALSE(client.Active());
    // A port must be digits throughout; reading only the leading ones would connect to port 12.
    client.Connect("http://127.0.0.1:12ab");
    EXPECT_FALSE(client.Active());
    EXPECT_EQ(engine::Log::WarningCount(), warnings + 2);
    // A refused address leaves the client usable, so a valid one afterwards still connects.
    ASSERT_TRUE(ConnectAndWait(client, rec));
    // The text is checked as JSON before it is sent, and bad input is refused even though the link
    // is up.
    EXPECT_FALSE(client.Emit("echo", "{not json"));
    client.On("echo", [](const std::string&) { throw std::runtime_error("handler failed"); });
    ASSERT_TRUE(client.Emit("echo", "1"));
    // Reading the count after the send is early enough, as the throwing handler cannot run before
    // the next poll.
    const std::size_t errors = engine::Log::ErrorCount();
    EXPECT_TRUE(rec.PollUntil(client, [&] { return engine::Log::ErrorCount() > errors; }));
    EXPECT_TRUE(client.Connected());
}

TEST(SocketIoClientTls, CertificateIsValidated) {
    SKIP_WITHOUT_NODE();
    nettest::TestCert cert;
    ASSERT_TRUE(cert.Ok());
    nettest::NodePeer peer;
    const int port = peer.Start("socketio-server.js", {"--key", cert.KeyFile(), "--cert", cert.CertFile()});
    ASSERT_NE(port, 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(port);

    SocketIoClient untrusting(FastRetry());
    Recorder rec;
    untrusting.Connect(url);
    // Long enough for repeated attempts, since each one must fail on the certificate and not only
    // the first.
    rec.PollUntil(untrusting, [] { return false; }, 1.0);
    EXPECT_FALSE(untrusting.Connected());
    // Stops the retries, so this client no longer calls on the peer while the second one is
    // tested.
    untrusting.Close();

    SocketIoOptions options = FastRetry();
    options.extraCaFile = cert.CertFile();
    SocketIoClient trusting(options);
    // Only the trusting client gets the handler, so an echo counted here must have come over the
    // accepted link.
    rec.Listen(trusting, {"echo"});
    trusting.Connect(url);
    ASSERT_TRUE(rec.PollUntil(trusting, [&] { return trusting.Connected(); }));
    ASSERT_TRUE(trusting.Emit("echo", R"({"secure":"1"})"));
    ASSERT_TRUE(rec.PollUntil(trusting, [&] { return rec.Count("echo") == 1; }));
}

}  // namespace
