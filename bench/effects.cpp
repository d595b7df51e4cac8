// bench-deps: aircraft engine_app engine_platform engine_render
// The effects' logic in a frame with 200 live effects and their particles
// (target: at most 0.5 ms on one core): the service's lifetimes and pools, the
// copies' drift and flare pulses, and the particle simulation, with copies
// retiring and new ones spawned to keep 200 alive. And, in a window (a display
// is needed; under Xvfb the software renderer), the camera's post effects at
// 1280×720 — motion blur and tint — against the same frame without them
// (target: at most a third of the frame). Compare the two rows' real times.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "aircraft/FastMotionBlur.h"
#include "aircraft/SimpleColorCorrection.h"
#include "aircraft/SpecialEffects.h"
#include "engine/app/App.h"
#include "engine/app/ManualClock.h"
#include "engine/app/Services.h"
#include "engine/platform/InputState.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderDemo.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/world/RenderBridge.h"

namespace {
const EffectName kMix[] = {EffectName::ExplosionBig, EffectName::ExplosionSmall, EffectName::SmokeBlack,
                           EffectName::Flare, EffectName::TurretDerbis};
}  // namespace

static void BM_EffectsLogic200(benchmark::State& state) {
    engine::World::Get().Reset();
    engine::Kernel() = engine::Services{};
    engine::ManualClock clock;
    engine::Kernel().clock = &clock;
    // The poses and particles are stepped as in a headless run; nothing is drawn.
    engine::SyncedRenderer synced(nullptr);
    engine::Kernel().renderer = &synced;
    {
        engine::App app;
        SpecialEffects* fx = engine::GameObject::Create("SpecialEffects")->AddComponent<SpecialEffects>();
        if (!fx->LoadTemplates()) {
            state.SkipWithError("the effect templates did not load");
            return;
        }
        std::vector<engine::Transform*> spots;
        for (int i = 0; i < 50; ++i) {
            auto* go = engine::GameObject::Create("Spot");
            go->transform()->SetPosition({float(i % 10) * 40.f, 300.f, float(i / 10) * 40.f});
            spots.push_back(go->transform());
        }
        int n = 0;
        auto fill = [&] {
            while (fx->LiveCount() < 200) {
                fx->ShowFXOn(kMix[n % 5], spots[static_cast<std::size_t>(n % 50)], engine::Vec3(3, 0, 1));
                ++n;
            }
        };
        fill();
        // Let the bursts and streams reach their usual numbers first.
        for (int i = 0; i < 60; ++i) {
            clock.Advance(1.0 / 60);
            app.StepFrame(1.0 / 60);
            fill();
        }
        std::size_t particles = 0;
        for (auto _ : state) {
            clock.Advance(1.0 / 60);
            app.StepFrame(1.0 / 60);
            fill();
            particles += fx->ParticleCount();
        }
        state.counters["live"] = fx->LiveCount();
        state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(state.iterations());
    }
    engine::World::Get().Reset();
    engine::Kernel() = engine::Services{};
}
BENCHMARK(BM_EffectsLogic200)->Unit(benchmark::kMillisecond);

// Arg 0: the demo frame as it is; 1: with the motion blur (on) and a tint.
static void BM_PostEffectsWindowed(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    engine::Input input;
    engine::SdlWindow::Options options;
    options.width = 1280;
    options.height = 720;
    auto window = engine::SdlWindow::Create(input, options);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    engine::World::Get().Reset();
    engine::RenderBridge::Get().Reset();  // nothing left from an earlier run of this benchmark
    engine::RenderWorld& world = engine::RenderBridge::Get().World();
    world.SetScreenSize(window->Width(), window->Height());
    engine::GLRenderer renderer(world);
    if (!renderer.Init()) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    engine::RenderDemo demo = engine::BuildRenderDemo(world);
    engine::GameObject* go = engine::GameObject::Create("PostEffects");
    FastMotionBlur* blur = go->AddComponent<FastMotionBlur>();
    SimpleColorCorrection* tint = go->AddComponent<SimpleColorCorrection>();
    blur->SetDistance(0.3f);
    tint->ColorCorrection = engine::Color(1.04f, 1.01f, 0.96f, 1.f);
    const int variant = static_cast<int>(state.range(0));
    if (variant == 1)
        demo.camera->onRenderImage = [&](const engine::TexturePtr& src, const engine::TexturePtr& dst) {
            // The blur takes the tint into its last pass (the tint itself then draws nothing).
            blur->RenderImage(world, src, dst);
        };
    if (variant == 2)
        demo.camera->onRenderImage = [&](const engine::TexturePtr& src, const engine::TexturePtr& dst) {
            world.Blit(src, dst);
        };
    if (variant == 3)
        demo.camera->onRenderImage = [&](const engine::TexturePtr& src, const engine::TexturePtr& dst) {
            blur->RenderImage(world, src, dst);
        };
    if (variant == 4)
        demo.camera->onRenderImage = [&](const engine::TexturePtr& src, const engine::TexturePtr& dst) {
            tint->RenderImage(world, src, dst);
        };
    float t = 0;
    for (auto _ : state) {
        t += 1.f / 60;
        engine::AnimateRenderDemo(world, t);
        world.Update(1.f / 60, 1.f / 60);
        renderer.RenderFrame();
        window->Present();  // waits for the software renderer to finish the frame
    }
    state.counters["blits"] = world.Stats().blits;
    renderer.Shutdown();
    engine::World::Get().Reset();
    engine::RenderBridge::Get().Reset();
}
// 2: only the copy through an image target, 3: the blur alone, 4: the tint alone.
// (1 and 3 draw the same passes; 1 also multiplies by the tint.)
BENCHMARK(BM_PostEffectsWindowed)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
