// bench-deps: aircraft menus flow engine_app engine_world engine_render engine_platform
// The hangar as a returning player sees it at 1280 x 720: the fighters' stand
// with the shown fighter and its missiles, pilots, light cones and the orbit
// camera, under the home screen and its top bar. One frame is the game's and
// the engine's work (updates, the interface's triangles, syncing the render
// objects, culling and the draw lists) with the headless renderer; the GL
// calls and a software rasteriser come on top (figures from the windowed run
// report). Then opening a menu from the home screen: the tap's navigation
// and the first frame that shows the new screen (target: 50 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "aircraft/FighterModels.h"
#include "aircraft/HangarScene.h"
#include "core/Cipher.h"
#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/App.h"
#include "engine/app/ManualClock.h"
#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/InputState.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/world/RenderBridge.h"
#include "flow/GameHooks.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"

namespace {

struct Hangar {
    engine::MemoryStorage store;
    engine::Input input;
    engine::ManualClock clock;
    std::unique_ptr<engine::SyncedRenderer> renderer;
    std::unique_ptr<engine::App> app;
    bool ok = false;

    Hangar() {
        engine::Log::SetEchoToStderr(false);
        engine::World::Get().Reset();
        engine::RenderBridge::Get().Reset();
        engine::RenderWorld& world = engine::RenderBridge::Get().World();
        world.SetScreenSize(1280, 720);
        renderer = std::make_unique<engine::SyncedRenderer>(std::make_unique<engine::HeadlessRenderer>(world));
        engine::Services& k = engine::Kernel();
        k = engine::Services{};
        k.storage = &store;
        k.input = &input;
        k.clock = &clock;
        k.renderer = renderer.get();
        k.headless = true;
        Cipher::SetPassPhrase("hangar-bench");
        WireGameHooks();
        CommonDB::Game.Version = 1 << 30;
        std::string error;
        if (CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error) != CommonDB::LoadOutcome::Loaded) return;
        store.SetString("override_lang", "en");
        if (!GameDic::Init(&store)) return;
        GameDic::InitLanguage(&store, nullptr, true);
        TarvikAnalytics::Initialize();
        GameClient::ResetDefaultClient();
        GameManager::Client = std::make_unique<GameClient>();
        GameManager::Client->LoadFromPrefs();
        GameManager::Client->score = 1000;
        PacketManager::Sender = nullptr;
        app = std::make_unique<engine::App>();
        GUIManager::RenderTarget = &world;
        engine::GameObject::Create("UIManager")->AddComponent<GUIManager>();
        RegisterFighterTemplates();
        BuildHangarScene();
        Frames(60);
        GUIManager::GoToSection(SECTION::Home);
        Frames(120);
        ok = GUIManager::CurrentSection() == SECTION::Home;
    }
    ~Hangar() {
        app.reset();
        GameManager::Client.reset();
        GUIManager::RenderTarget = nullptr;
        engine::World::Get().Reset();
        engine::RenderBridge::Get().Reset();
        engine::Kernel() = engine::Services{};
        CommonDB::Reset();
        GameDic::Reset();
    }
    void Frame() {
        clock.Advance(1.0 / 60.0);
        app->StepFrame(1.0 / 60.0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

void BM_HangarFrame(benchmark::State& state) {
    Hangar h;
    if (!h.ok) return state.SkipWithError("the hangar did not come up");
    for (auto _ : state) h.Frame();
    const auto& stats = engine::RenderBridge::Get().World().Stats();
    state.counters["meshes_drawn"] = double(stats.meshes);
    state.counters["ui_triangles"] = double(engine::RenderBridge::Get().World().overlay.TriangleCount());
}
BENCHMARK(BM_HangarFrame)->Unit(benchmark::kMillisecond);

// The navigation and the first frame of the opened screen, then back home (not timed).
void BM_OpenMenu(benchmark::State& state) {
    Hangar h;
    if (!h.ok) return state.SkipWithError("the hangar did not come up");
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        switch (which) {
            case 0: GUIManager::GoToSection(SECTION::Profile, "Setting"); break;
            case 1: GUIManager::GoToSection(SECTION::Missiles, "1#5#9"); break;
            case 2: GUIManager::GoToSection(SECTION::SelectMissionCareer); break;
            case 3: GUIManager::ShowPopupMessage(POPUP::Operations); break;
            case 4: GUIManager::ShowPopupMessage(POPUP::Ranking); break;
            default: GUIManager::ShowPopupMessage(POPUP::SpinWheel); break;
        }
        h.Frame();
        state.PauseTiming();
        h.Frames(40);
        GUIManager::GoBacK();
        h.Frames(40);
        if (GUIManager::CurrentSection() != SECTION::Home) GUIManager::GoToSection(SECTION::Home);
        h.Frames(40);
        state.ResumeTiming();
    }
    static const char* const names[] = {"settings", "missiles", "career", "operations", "ranking", "wheel"};
    state.SetLabel(names[which]);
}
BENCHMARK(BM_OpenMenu)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
