// The loading screen during the start's server stages: the stage running on
// lblLoading, the player's account id, masked, on lblUserId.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/net/FakeHttp.h"
#include "engine/ui/Label.h"
#include "menus/WidgetSplashScreen.h"
#include "net/FakeServer.h"
#include "net/ServerManager.h"
#include "profile/GameClient.h"

namespace {
class SplashStage : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        ASSERT_TRUE(testsupport::ConnectToFake(fake, "Sky"));
        GameClient::ResetIdCache();
        SelectLanguage("en");
        menus = MakeMenus();
        server = engine::GameObject::Create("ServerManager")->AddComponent<ServerManager>();
    }
    void TearDown() override {
        ServerManager::Disconnect();
        GameClient::ResetIdCache();
        MenuFixture::TearDown();
    }
    std::string Shown(const char* label) {
        auto* l = engine::FindWidget<engine::Label>(menus->SplashScreen->gameObject(), label);
        return l ? l->Text() : "(no " + std::string(label) + ")";
    }
    engine::FakeHttp fake;
    GUIManager* menus = nullptr;
    ServerManager* server = nullptr;
};

// Each stage waits for its request; the label names the stage meanwhile and
// returns to the layout's text once the database is loaded.
TEST_F(SplashStage, TheLoadingLabelNamesTheStageRunning) {
    ASSERT_TRUE(Active(menus->SplashScreen));
    const std::string idle = Shown("lblLoading");
    EXPECT_EQ(idle, "Loading...");
    server->StartRoutine(server->RefreshIPAdress(true));
    struct Stage {
        const char* url;  // the request the stage waits for
        const char* shown;
    };
    const Stage stages[] = {
        {"https://10.1.2.3:81/api/Sky/ping?p=secretp", "Connecting to the server..."},
        {"https://10.1.2.3:81/api/Sky/files/Dicen.txt?p=secretp&time=1", "Loading texts..."},
        {"https://10.1.2.3:81/api/Sky/files/Career.txt?p=secretp&time=1", "Loading missions..."},
        {"/files/", "Loading game data..."},
    };
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        SCOPED_TRACE(stages[i].shown);
        for (int f = 0; f < 5 && fake.Requests().size() <= i; ++f) Frame();
        ASSERT_EQ(fake.Requests().size(), i + 1);
        EXPECT_NE(fake.Requests()[i].request.url.find(stages[i].url), std::string::npos)
            << fake.Requests()[i].request.url;
        Frame();  // the screen draws before the stage's routine runs in a frame
        EXPECT_EQ(Shown("lblLoading"), stages[i].shown);
        engine::HttpResult none;
        none.code = 404, none.error = "HTTP 404";
        fake.Answer(i, none);
        Frame();
    }
    Run(0.2f);
    EXPECT_TRUE(server->DatabaseLoaded());
    EXPECT_TRUE(ServerManager::LoadingKey().empty());
    EXPECT_EQ(Shown("lblLoading"), idle);
}

TEST_F(SplashStage, TheAccountIdIsShownMasked) {
    struct Case {
        const char* id;
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, ""},  // no account yet
        {"5f0c1e2d3a4b5c6d7e8f9a0b", "5f...(24)"},
        {"ab12", "ab...(4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        if (c.id) GameClient::SetMainId(c.id);
        else GameClient::ResetIdCache();
        Frame();
        EXPECT_EQ(Shown("lblUserId"), c.shown);
    }
}
}  // namespace
