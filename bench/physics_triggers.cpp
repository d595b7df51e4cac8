// bench-deps: engine_physics
// The trigger pass after each physics step: N volumes (a third each spheres,
// rotated boxes and capsules, sized like aircraft, missiles and bullets) move
// and turn every step inside a cube whose volume grows with N, so the number
// of volumes near each other stays the same and the growth shows the cost of
// the broadphase itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/TriggerWorld.h"

using namespace engine;

namespace {
struct Mover {
    VolumeId id;
    Vec3 p, v;
    Quat q, spin;
};

// crowd: 1 spreads the volumes at game density, 2 packs them into an eighth of
// the space (a dogfight: eight times as many neighbours).
void RunTriggerPass(benchmark::State& state, float crowd) {
    const int n = static_cast<int>(state.range(0));
    const float side = 400.f * std::cbrt(n / 1000.f) / crowd;
    const float dt = 0.02f;
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    TriggerWorld world;
    std::vector<Mover> movers;
    for (int i = 0; i < n; ++i) {
        TriggerShape s = i % 3 == 0   ? TriggerShape::Sphere(3.f)
                         : i % 3 == 1 ? TriggerShape::Box(Vec3(5.f, 1.5f, 6.f))
                                      : TriggerShape::Capsule(0.3f, 4.f, 2);
        Vec3 p(u(gen) * side, u(gen) * side, u(gen) * side);
        Vec3 v = (Vec3(u(gen), u(gen), u(gen)) - 0.5f) * 200.f;
        Quat spin = glm::angleAxis(glm::radians(90.f * dt), glm::normalize(Vec3(u(gen), u(gen), u(gen)) + 0.1f));
        movers.push_back({world.Add(s, uint64_t(i + 1)), p, v, Quat(1, 0, 0, 0), spin});
    }
    std::size_t events = 0, candidates = 0, steps = 0;
    for (auto _ : state) {
        for (Mover& m : movers) {
            m.p += m.v * dt;
            for (int k = 0; k < 3; ++k)
                if (m.p[k] < 0.f || m.p[k] > side) m.v[k] = -m.v[k];
            m.q = m.spin * m.q;
            world.SetPose(m.id, m.p, m.q);
        }
        events += world.Step().size();
        candidates += world.LastCandidateCount();
        ++steps;
    }
    state.SetComplexityN(n);
    state.counters["enters/step"] = double(events) / double(steps);
    state.counters["candidates/step"] = double(candidates) / double(steps);
}

void BM_TriggerPass(benchmark::State& state) { RunTriggerPass(state, 1.f); }
void BM_TriggerPassCrowded(benchmark::State& state) { RunTriggerPass(state, 2.f); }
}  // namespace

BENCHMARK(BM_TriggerPass)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_TriggerPassCrowded)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();
