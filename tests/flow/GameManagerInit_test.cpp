// The game manager's first step: an edition without a store record stops the
// start with a logged error and an exit dialog, instead of running on.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "flow/MainGameObject.h"
#include "services/TarvikPlugin.h"
#include "support/SceneFixture.h"

namespace {
// Runs the manager's Init on memory storage in headless mode. The kernel services, the chosen
// edition and the alert hook are global, so TearDown puts each of them back for the next test.
class GameManagerInit : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        saved_kernel_ = engine::Kernel();
        engine::Kernel().storage = &store_;
        engine::Kernel().headless = true;
    }
    void TearDown() override {
        // The kernel points at store_, a member of this fixture, so the saved services must be
        // back before the fixture is destroyed.
        engine::Kernel() = saved_kernel_;
        GameDic::EnumStoreSet = saved_;
        GameDic::Reset();
        // The hook set by a case refers to a local list of that case and must not stay installed
        // after it.
        TarvikPlugin::AlertHook = nullptr;
        SceneFixture::TearDown();
    }
    // Builds the manager and one other main object, the UI manager. The latter's active flag tells
    // the cases how far Init got.
    GameManager* Make() {
        engine::GameObject* go = engine::GameObject::Create("GameManager");
        go->AddComponent<MainGameObject>()->MyKind = MainGameObject::KIND::GameManager;
        menus_ = engine::GameObject::Create("UIManager");
        menus_->AddComponent<MainGameObject>()->MyKind = MainGameObject::KIND::UIManager;
        return go->AddComponent<GameManager>();
    }
    // Taken when the fixture is constructed, before any case runs.
    EnumStores saved_ = GameDic::EnumStoreSet;
    engine::Services saved_kernel_;
    engine::MemoryStorage store_;
    engine::GameObject* menus_ = nullptr;
};

TEST_F(GameManagerInit, ANormalEditionGoesOnWithItsMainObjectsAsleep) {
    GameManager* gm = Make();
    ASSERT_TRUE(gm->Init());
    ASSERT_NE(GameDic::Store, nullptr);
    EXPECT_FALSE(menus_->ActiveSelf()) << "woken by EnableMainGameObjects later";
}

TEST_F(GameManagerInit, AnEditionWithoutAStoreRecordStopsTheStart) {
    std::vector<TarvikPlugin::Alert> alerts;
    TarvikPlugin::AlertHook = [&](const TarvikPlugin::Alert& a) { alerts.push_back(a); };
    // Removes every record of the current edition and leaves the others, so the list is not empty
    // but the lookup for this edition fails.
    GameDic::Stores.erase(std::remove_if(GameDic::Stores.begin(), GameDic::Stores.end(),
                                         [](const AppStore& s) { return s.EnumStore == GameDic::EnumStoreSet; }),
                          GameDic::Stores.end());
    GameManager* gm = Make();
    EXPECT_FALSE(gm->Init());
    EXPECT_TRUE(Reported({"no store record", "cannot start"}));
    // Exactly one dialog, and the player cannot dismiss it to carry on.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].cancelable);
    EXPECT_TRUE(menus_->ActiveSelf()) << "the start went no further";
}
}  // namespace
