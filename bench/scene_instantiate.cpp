// bench-deps: engine_scene
// Template churn: instantiate a small missile template (root + 3 children, 4
// behaviours) and destroy it again, as bullets and missiles do all the time.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/World.h"

namespace {
// MakeTemplate builds one small hierarchy per run, and each timed pass stamps out a batch of
// copies, destroys them and ends the phase. Everything lives in the shared World singleton, which
// is reset before the template is made and again at the end, so a run does not start with objects
// left by the previous one.
class Engine : public engine::Behaviour {
public:
    float thrust = 10, flameScale = 0;
    void OnCreate() override { flameScale = thrust; }
    void FixedStep() override { thrust += 0.1f; }
};
class Trail : public engine::Behaviour {
public:
    int points = 0;
    void Update() override { ++points; }
};

engine::GameObject* MakeTemplate() {
    using engine::GameObject;
    GameObject* t = GameObject::CreateTemplate("Missile");
    t->SetTag("Missile");
    t->AddComponent<Engine>();
    for (const char* name : {"Body", "Flame", "Smoke"}) {
        GameObject* c = GameObject::CreateTemplate(name);
        c->transform()->SetParent(t->transform(), false);
        c->AddComponent<Trail>();
    }
    return t;
}

void BM_InstantiateDestroy(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    auto& world = engine::World::Get();
    world.Reset();
    engine::GameObject* t = MakeTemplate();
    const int batch = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> live;
    // Reserved once and only cleared between passes, so vector growth stays out of the timings.
    live.reserve(batch);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            live.push_back(engine::GameObject::Instantiate(t, engine::Vec3(float(i), 0, 0), engine::QuatUtil::Identity()));
        for (auto* go : live) engine::GameObject::Destroy(go);
        world.EndPhase();
        // Without this the next pass would call Destroy again on the pointers of this one.
        live.clear();
    }
    // One item is a whole missile, created and destroyed, so rates for batches of 10 and 100
    // compare directly.
    state.SetItemsProcessed(state.iterations() * batch);
    world.Reset();
}
BENCHMARK(BM_InstantiateDestroy)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
}  // namespace
