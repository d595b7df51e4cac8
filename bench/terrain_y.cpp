// bench-deps: flow
// Ground height under a point on a shipped level's grid: what every missile,
// AI aircraft and the mission manager ask each physics step (target: at most
// 50 ns a call). The game-mode seam is filled, as the game does.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "flow/LevelData.h"
#include "flow/LevelManager.h"

namespace {
void BM_TerrainY(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    LevelData data = LoadLevel("Level3");
    engine::GameObject* go = engine::GameObject::Create("Level");
    go->SetActive(false);
    auto* lm = go->AddComponent<LevelManager>();
    lm->Data().Heights = data.Heights;
    lm->Data().TotTerrainIndexCnt = data.TotTerrainIndexCnt;
    lm->Data().MinTerrainPos = data.MinTerrainPos;
    lm->Data().TotTerrainRealSize = data.TotTerrainRealSize;
    bool strike = true;
    LevelManager::InStrike = [&strike] { return strike; };
    float x = -2400.f, z = -2300.f, sum = 0.f;
    for (auto _ : state) {
        sum += lm->TerrainY(engine::Vec3(x, 0.f, z));
        x += 37.3f;
        z += 11.9f;
        if (x > 2400.f) x -= 4800.f;
        if (z > 2400.f) z -= 4800.f;
    }
    benchmark::DoNotOptimize(sum);
    LevelManager::InStrike = nullptr;
}
BENCHMARK(BM_TerrainY);
}  // namespace
