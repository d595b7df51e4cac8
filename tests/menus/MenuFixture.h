#pragma once
// A fresh scene for menu tests: frames driven by hand (real time advances
// with them), a headless kernel with an in-memory store and a scripted
// input, and helpers to build the menu manager from the game's own tables.
#include <string>

#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/platform/InputState.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/text/RtlShaper.h"
#include "menus/GUIManager.h"
#include "menus/MenuWidget.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"
#include "support/SceneFixture.h"

namespace menutest {

class MenuFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        saved_ = engine::Kernel();
        engine::Kernel().storage = &store;
        engine::Kernel().input = &input;
        engine::Kernel().headless = true;
        GameDic::Reset();
        engine::RtlShaper::ResetCounters();
        TarvikDebug::CurrentMode = DebugMODE::DefaultDebug;
    }
    void TearDown() override {
        engine::World::Get().Reset();
        GameDic::Reset();
        TarvikPlugin::AlertHook = nullptr;
        TarvikPlugin::ToastHook = nullptr;
        TarvikPlugin::InstalledHook = nullptr;
        TarvikDebug::ToastHook = nullptr;
        engine::Kernel() = saved_;
        SceneFixture::TearDown();
    }
    // One frame of dt seconds: the update phases of the app loop.
    void Frame(float dt = 1.f / 60.f) {
        input.BeginFrame(engine::Time::Now());
        engine::Time::BeginFrame(dt);
        auto& w = engine::World::Get();
        w.RunUpdate();
        w.RunTimers();
        w.ResumeFrameRoutines();
        w.RunLateUpdate();
        w.EndPhase();
    }
    void Run(float seconds, float dt = 1.f / 60.f) {
        for (float t = 0; t < seconds; t += dt) Frame(dt);
    }
    // The menu manager with the game's tables and layouts, after its first frames.
    GUIManager* MakeMenus() {
        engine::GameObject* go = engine::GameObject::Create("UIManager");
        GUIManager* g = go->AddComponent<GUIManager>();
        Frame();
        return g;
    }
    void SelectLanguage(const std::string& code) {
        store.SetString("override_lang", code);
        ASSERT_TRUE(GameDic::Init(&store));
        GameDic::InitLanguage(&store, nullptr, true);
    }
    static bool Active(MenuWidget* w) { return w && w->gameObject()->ActiveInHierarchy(); }

    engine::MemoryStorage store;
    engine::Input input;

private:
    engine::Services saved_;
};

}  // namespace menutest
