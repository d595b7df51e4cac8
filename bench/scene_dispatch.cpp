// bench-deps: engine_scene
// Fixed-step dispatch: one World::RunFixedStep over N live behaviours that
// override FixedStep, with as many again that do not (they must cost nothing).
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <vector>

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

// What a trigger pass pays to place its volumes: world pose of N objects that
// sit three levels deep (aircraft -> body -> collider).
void BM_WorldPoseDepth3(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    auto& world = engine::World::Get();
    world.Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<engine::Transform*> leaves;
    for (int i = 0; i < n; ++i) {
        engine::Transform* a = engine::GameObject::Create("Aircraft")->transform();
        engine::Transform* b = engine::GameObject::Create("Body")->transform();
        engine::Transform* c = engine::GameObject::Create("Collider")->transform();
        b->SetParent(a, false);
        c->SetParent(b, false);
        a->SetPosition(engine::Vec3(float(i), 0, 0));
        leaves.push_back(c);
    }
    engine::Vec3 sum(0.f);
    for (auto _ : state) {
        for (engine::Transform* t : leaves) {
            engine::Vec3 p, s;
            engine::Quat r;
            t->GetWorldPose(p, r, s);
            sum += p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
    world.Reset();
}
BENCHMARK(BM_WorldPoseDepth3)->Arg(4000)->Unit(benchmark::kMicrosecond);
}  // namespace
