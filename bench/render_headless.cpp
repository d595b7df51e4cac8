// bench-deps: engine_render
// Headless frames of the demo scene (animation, particles, trails, culling),
// and the particle simulation alone at a few particle counts.
#include <benchmark/benchmark.h>

#include "engine/render/HeadlessRenderer.h"
#include "engine/render/RenderDemo.h"

using namespace engine;

static void BM_DemoFrameHeadless(benchmark::State& state) {
    RenderWorld world;
    HeadlessRenderer renderer(world);
    BuildRenderDemo(world);
    float t = 0.f;
    for (auto _ : state) {
        t += 1.f / 60.f;
        AnimateRenderDemo(world, t);
        world.Update(1.f / 60.f, 1.f / 60.f);
        renderer.RenderFrame();
        benchmark::DoNotOptimize(world.Stats().meshes);
    }
}
BENCHMARK(BM_DemoFrameHeadless);

static void BM_ParticleUpdate(benchmark::State& state) {
    ParticleSystem ps;
    ps.maxParticles = static_cast<int>(state.range(0));
    ps.startLifetime = 1e6f;
    ps.emissionRate = 0.f;
    ps.gravityModifier = 1.f;
    ps.Emit(ps.maxParticles);
    for (auto _ : state) {
        ps.Update(1.f / 60.f);
        benchmark::DoNotOptimize(ps.Particles().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleUpdate)->Arg(100)->Arg(1000)->Arg(10000);

// One camera's frames, counted per instance.
static void DrawFrames(benchmark::State& state, RenderWorld& world, HeadlessRenderer& renderer) {
    world.CreateCamera();
    for (auto _ : state) {
        renderer.RenderFrame();
        benchmark::DoNotOptimize(world.Stats().meshes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["drawn"] = double(world.Stats().meshes);
}

static void BM_CullManyInstances(benchmark::State& state) {
    RenderWorld world;
    HeadlessRenderer renderer(world);
    MeshPtr box = MeshBuilder::Box();
    MaterialPtr mat = Materials::Lit(Color(1, 1, 1));
    for (int i = 0; i < state.range(0); ++i) {
        Mat4 m(1.f);
        m[3] = Vec4(float(i % 100) * 3.f - 150.f, 0.f, float(i / 100) * 3.f - 20.f, 1.f);
        world.CreateMeshInstance(box, mat, m, i % 4);
    }
    DrawFrames(state, world, renderer);
}
BENCHMARK(BM_CullManyInstances)->Arg(1000)->Arg(10000);

// The same density of instances at every count (random spots in one volume, a
// quarter of them transparent, eight materials), so the visible share stays
// the same and the pass's growth from 1,000 to 10,000 shows how it scales.
static void BM_CullRandomScene(benchmark::State& state) {
    RenderWorld world;
    HeadlessRenderer renderer(world);
    MeshPtr box = MeshBuilder::Box();
    std::vector<MaterialPtr> mats;
    for (int k = 0; k < 8; ++k) {
        mats.push_back(Materials::Lit(Color(1, 1, 1)));
        if (k % 4 == 3) mats.back()->blend = BlendMode::Alpha;
    }
    std::uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < state.range(0); ++i) {
        Mat4 m(1.f);
        m[3] = Vec4(next() * 800.f - 400.f, next() * 200.f - 100.f, next() * 800.f - 400.f, 1.f);
        world.CreateMeshInstance(box, mats[std::size_t(i) % mats.size()], m, i % 4);
    }
    DrawFrames(state, world, renderer);
}
BENCHMARK(BM_CullRandomScene)->Arg(1000)->Arg(10000);
