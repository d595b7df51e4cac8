#pragma once
// The hangar with the game's database, layouts and a live profile on the Home
// section; packets are queued and never sent, so tests read what was asked.
#include <memory>
#include <string>

#include "MenuFixture.h"
#include "core/Cipher.h"
#include "database/CommonDB.h"
#include "flow/GameHooks.h"
#include "flow/GameManager.h"
#include "menus/WidgetHome.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"

namespace menutest {

class HangarSpendingTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        Cipher::SetPassPhrase("hangar-test");
        WireGameHooks();
        CommonDB::Game.Version = 1 << 30;  // never below the database's minimum
        std::string error;
        ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
        TarvikAnalytics::Initialize();
        GameClient::ResetDefaultClient();
        GameManager::Client = std::make_unique<GameClient>();
        c = GameManager::Client.get();
        c->LoadFromPrefs();
        PacketManager::ClearQueue();
        PacketManager::Sender = nullptr;  // packets wait unsent
        g = MakeMenus();
        Run(1.f);
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        home = GUIManager::Section<WidgetHome>();
        ASSERT_TRUE(Active(home));
    }
    void TearDown() override {
        PacketManager::ClearQueue();
        GameManager::Client.reset();
        MenuFixture::TearDown();
    }
    template <class W>
    W* Open(POPUP p, const std::string& data) {
        GUIManager::ShowPopupMessage(p, data);
        Run(0.6f);
        W* w = GUIManager::Popup<W>();
        EXPECT_TRUE(Active(w));
        return w;
    }
    long long Now() { return GameManager::CurrentTimeRough(); }
    GameClient* c = nullptr;
    GUIManager* g = nullptr;
    WidgetHome* home = nullptr;
};

}  // namespace menutest
