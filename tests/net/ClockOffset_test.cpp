// The clock offset the start measures from the server's ping, and the server
// time the game derives from it.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "core/GameState.h"
#include "engine/app/AppFixture.h"
#include "engine/math/Format.h"
#include "engine/net/FakeHttp.h"
#include "engine/scene/GameObject.h"
#include "net/FakeServer.h"
#include "net/ServerManager.h"

namespace {
constexpr double kDevice = 1'700'000'000;  // the device clock at the answer
constexpr double kRunning = 42.7;          // the running time at the answer

// Each term is truncated toward zero before they are subtracted: half the
// round trip comes off the server's lead, the whole of it off the device's
// seconds since 1970.
TEST(ClockOffsetFrom, FollowsThePingFormula) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> server;
        float elapsedMs;
        int offset;
        std::int64_t rough;  // the server time at the answer: trunc(running) - offset
    };
    const Case cases[] = {
        {"server 100 s ahead, 400 ms", 1'700'000'100, 400.f, -1'700'000'057, 1'700'000'099},
        {"server 100 s behind, 400 ms", 1'699'999'900, 400.f, -1'699'999'858, 1'699'999'900},
        {"server 100 s ahead, no delay", 1'700'000'100, 0.f, -1'700'000'058, 1'700'000'100},
        {"server 3 s behind, 2.5 s", 1'699'999'997, 2500.f, -1'699'999'954, 1'699'999'996},
        {"unreadable answer, 400 ms", std::nullopt, 400.f, -1'699'999'957, 1'699'999'999},
        {"unreadable answer, no delay", std::nullopt, 0.f, -1'699'999'958, 1'700'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int offset = ServerManager::ClockOffsetFrom(kDevice, c.server, c.elapsedMs, kRunning);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(std::int64_t(42) - offset, c.rough);
    }
}

class ServerTime : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        engine::Time::SetClock(&clock);
        clock.Advance(500.25);
        ASSERT_TRUE(testsupport::ConnectToFake(fake, "Sky"));
        server = engine::GameObject::Create("ServerManager")->AddComponent<ServerManager>();
    }
    void TearDown() override {
        ServerManager::Disconnect();
        GameState::ServerClientTimeDifference = 0;
        engine::Time::SetClock(nullptr);
        AppFixture::TearDown();
    }
    engine::FakeHttp fake;
    ServerManager* server = nullptr;
};

// The ping answered through the transport: the game's server time is then the
// server's (less at most the second the truncations take), or the device's
// own clock when the answer cannot be read.
TEST_F(ServerTime, ThePingSetsTheServerTime) {
    struct Case {
        const char* name;
        long code;
        const char* body;
        std::optional<std::int64_t> server;  // none: the device clock
    };
    const Case cases[] = {
        {"server far ahead", 200, "2031-05-06 07:08:09", engine::ParseServerTime("2031-05-06 07:08:09")},
        {"server far behind", 200, "2001-09-09T01:46:40.250Z", 1'000'000'000},
        {"not a time", 200, "pong", std::nullopt},
        {"an error status", 503, "2031-05-06 07:08:09", std::nullopt},
        {"no answer", 0, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t index = fake.Requests().size();
        server->StartRoutine(server->GetServerTime());
        Frames(1);
        ASSERT_EQ(fake.Requests().size(), index + 1);
        EXPECT_EQ(fake.Requests()[index].request.url, "https://10.1.2.3:81/api/Sky/ping?p=secretp");
        const std::int64_t before = std::time(nullptr);
        engine::HttpResult answer;
        answer.code = c.code, answer.body = c.body, answer.error = c.code == 200 ? "" : "failed";
        fake.Answer(index, answer);
        Frames(2);
        const std::int64_t after = std::time(nullptr);
        ASSERT_TRUE(ServerManager::ClockOffset().has_value());
        EXPECT_EQ(*ServerManager::ClockOffset(), GameState::ServerClientTimeDifference);
        const std::int64_t rough = GameState::CurrentTimeRough();
        const std::int64_t low = c.server ? *c.server - 1 : before - 1;
        const std::int64_t high = c.server ? *c.server : after;
        EXPECT_GE(rough, low);
        EXPECT_LE(rough, high);
        clock.Advance(60);  // the server time then runs with the running time
        EXPECT_EQ(GameState::CurrentTimeRough(), rough + 60);
    }
}
}  // namespace
