// The terrain pictures the hangar arrival fetches from the server: one missing
// or short file per run, in level order, stored as it arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/AppFixture.h"
#include "engine/net/FakeHttp.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/scene/GameObject.h"
#include "net/FakeServer.h"
#include "flow/GameManager.h"
#include "net/ServerManager.h"
#include "services/TarvikAnalytics.h"

namespace {
// Every terrain picture, in the order they are looked at.
const char* const kFiles[] = {"Lv2-0x0", "Lv2-0x1", "Lv2-1x0", "Lv2-1x1", "Lv3-0x0", "Lv3-0x1", "Lv3-1x0",
                              "Lv3-1x1", "Lv4-0x0", "Lv4-0x1", "Lv4-1x0", "Lv4-1x1", "Lv5-0x0", "Lv5-0x1",
                              "Lv5-1x0", "Lv5-1x1", "Lv6-0x0", "Lv6-0x1", "Lv6-1x0", "Lv6-1x1"};
constexpr std::size_t kComplete = 512000;

std::string UrlOf(const std::string& stem) {
    return "https://10.1.2.3:81/api/skylance/files/Textures/" + stem + ".jpg?p=secretp";
}
// A JPEG's first bytes and then filler, `size` bytes in all.
std::string Jpeg(std::size_t size, char fill) {
    std::string bytes(size, fill);
    bytes[0] = char(0xFF), bytes[1] = char(0xD8), bytes[2] = char(0xFF);
    return bytes;
}

class TerrainFetch : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        engine::Kernel().storage = &store;
        ASSERT_TRUE(testsupport::ConnectToFake(fake, "SkyLance"));
        TarvikAnalytics::Reset();
    }
    void TearDown() override {
        ServerManager::Disconnect();
        TarvikAnalytics::Reset();
        AppFixture::TearDown();
    }
    // Every picture present and complete except those named, which are absent
    // (size 0) or as short as given.
    void Fill(const std::vector<std::pair<std::string, std::size_t>>& short_) {
        for (const char* f : kFiles) {
            std::size_t size = kComplete;
            for (const auto& [stem, s] : short_)
                if (stem == f) size = s;
            if (size > 0) store.WriteBytes(std::string(f) + ".dat", std::vector<std::uint8_t>(size, 7));
        }
    }
    // A new start of the game: a fresh game manager, then a hangar arrival.
    GameManager* Start() {
        if (gm) engine::GameObject::Destroy(gm->gameObject());
        Frames(1);
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        Arrive();
        return gm;
    }
    void Arrive() {
        gm->HangarLoadingIsDone();
        Frames(3);
    }
    std::vector<std::string> Urls() {
        std::vector<std::string> urls;
        for (const auto& s : fake.Requests()) urls.push_back(s.request.url);
        return urls;
    }
    void AnswerLast(long code, std::string body, std::string error = "") {
        engine::HttpResult r;
        r.code = code, r.body = std::move(body), r.error = std::move(error);
        fake.Answer(fake.Requests().size() - 1, r);
        Frames(3);
    }
    std::int64_t Size(const std::string& stem) const { return store.FileSize(stem + ".dat"); }

    engine::MemoryStorage store;
    engine::FakeHttp fake;
    GameManager* gm = nullptr;
};

// The first absent or short file in level order is the one fetched, under the
// lower-cased project and with ".jpg" for ".dat".
TEST_F(TerrainFetch, TheFirstMissingOrShortFileIsFetched) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::size_t>> shortFiles;
        const char* fetched;  // nullptr: nothing
    };
    const Case cases[] = {
        {"three absent", {{"Lv2-0x0", 0}, {"Lv4-1x0", 0}, {"Lv6-1x1", 0}}, "Lv2-0x0"},
        {"second of a level", {{"Lv2-0x1", 0}, {"Lv2-1x0", 0}}, "Lv2-0x1"},
        {"row before column", {{"Lv3-1x0", 0}, {"Lv4-0x1", 0}}, "Lv3-1x0"},
        {"levels in order", {{"Lv5-0x0", 10}, {"Lv3-1x1", 0}}, "Lv3-1x1"},
        {"the last file", {{"Lv6-1x1", 0}}, "Lv6-1x1"},
        {"one byte short", {{"Lv4-0x1", kComplete - 1}}, "Lv4-0x1"},
        {"exactly complete", {{"Lv4-0x1", kComplete}}, nullptr},
        {"all complete", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : kFiles) store.DeleteFile(std::string(f) + ".dat");
        Fill(c.shortFiles);
        const std::size_t before = fake.Requests().size();
        Start();
        std::vector<std::string> urls = Urls();
        urls.erase(urls.begin(), urls.begin() + static_cast<std::ptrdiff_t>(before));
        if (!c.fetched) {
            EXPECT_TRUE(urls.empty());
            EXPECT_FALSE(gm->coLoadTex) << "all present: the check runs again at the next arrival";
            continue;
        }
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0], UrlOf(c.fetched));
        const std::string picture = Jpeg(kComplete + 3, 'a');
        AnswerLast(200, picture);
        std::vector<std::uint8_t> stored;
        ASSERT_TRUE(store.ReadBytes(std::string(c.fetched) + ".dat", stored));
        EXPECT_EQ(std::string(stored.begin(), stored.end()), picture) << "the bytes are stored unchanged";
        EXPECT_TRUE(gm->coLoadTex) << "no further fetch in this run";
    }
}

TEST_F(TerrainFetch, ThreeMissingFilesTakeThreeRuns) {
    Fill({{"Lv2-1x1", 0}, {"Lv4-0x0", 0}, {"Lv6-0x1", 100}});
    for (const char* expected : {"Lv2-1x1", "Lv4-0x0", "Lv6-0x1"}) {
        SCOPED_TRACE(expected);
        Start();
        ASSERT_EQ(Urls().back(), UrlOf(expected));
        AnswerLast(200, Jpeg(kComplete, 'b'));
        EXPECT_EQ(Size(expected), std::int64_t(kComplete));
        const std::size_t sent = fake.Requests().size();
        Arrive();  // back in the hangar in the same run
        EXPECT_EQ(fake.Requests().size(), sent) << "one file per run";
    }
    const std::size_t sent = fake.Requests().size();
    Start();
    EXPECT_FALSE(gm->coLoadTex);
    Arrive();
    EXPECT_EQ(fake.Requests().size(), sent);
    EXPECT_FALSE(gm->coLoadTex);
}

// A fetch that fails is logged; nothing is written, the old file stays, and
// the next run asks again.
TEST_F(TerrainFetch, AFailedFetchWritesNothing) {
    struct Case {
        const char* name;
        long code;
        std::string body;
        const char* error;
    };
    const Case cases[] = {
        {"not found", 404, "<html>missing</html>", "HTTP 404"},
        {"no connection", 0, "", "Couldn't connect to server"},
        {"an error page with status 200", 200, "<html>busy</html>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        infos.clear();
        Fill({{"Lv3-0x0", 2000}});
        Start();
        ASSERT_EQ(Urls().back(), UrlOf("Lv3-0x0"));
        AnswerLast(c.code, c.body, c.error);
        EXPECT_TRUE(Reported({"Unable to FetchPicture"}));
        EXPECT_EQ(Size("Lv3-0x0"), 2000) << "the short file is left as it was";
        EXPECT_TRUE(gm->coLoadTex);
        for (const auto& line : infos) EXPECT_EQ(line.find("Texture Downloaded"), std::string::npos) << line;
    }
    Start();
    EXPECT_EQ(Urls().back(), UrlOf("Lv3-0x0")) << "asked again at the next start";
}

TEST_F(TerrainFetch, TheLoggedUrlHidesTheAccessParameter) {
    Fill({{"Lv5-1x1", 0}});
    Start();
    bool logged = false;
    for (const auto& line : infos) {
        if (line.find("Start Download Texture: ") == std::string::npos) continue;
        logged = true;
        EXPECT_NE(line.find("/api/skylance/files/Textures/Lv5-1x1.jpg"), std::string::npos) << line;
        EXPECT_EQ(line.find("secretp"), std::string::npos) << line;
    }
    EXPECT_TRUE(logged);
}

// The game manager gone while the picture is on its way: the late answer
// writes nothing (and touches nothing of the ended routine).
TEST_F(TerrainFetch, AnAnswerAfterTheManagerIsGoneIsDropped) {
    Fill({{"Lv2-0x0", 0}});
    Start();
    ASSERT_EQ(Urls().size(), 1u);
    engine::GameObject::Destroy(gm->gameObject());
    gm = nullptr;
    Frames(2);
    AnswerLast(200, Jpeg(kComplete, 'c'));
    EXPECT_FALSE(store.FileExists("Lv2-0x0.dat"));
}
}  // namespace
