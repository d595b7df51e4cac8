// bench-deps: engine_scene
// Fixed-step dispatch: one World::RunFixedStep over N live behaviours that
// override FixedStep, with as many again that do not (they must cost nothing).
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {
class Mover : public engine::Behaviour {
public:
    float x = 0, v = 1;
    void FixedStep() override { x += v * 0.02f; }
};
class Idle : public engine::Behaviour {
public:
    int n = 0;
    void OnCreate() override { ++n; }
};

void BM_FixedStepDispatch(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    auto& world = engine::World::Get();
    world.Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Unit");
        go->AddComponent<Mover>();
        go->AddComponent<Idle>();
    }
    for (auto _ : state) {
        world.RunFixedStep();
        world.EndPhase();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["listed"] = static_cast<double>(world.ListSize(0));
    world.Reset();
}
BENCHMARK(BM_FixedStepDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
