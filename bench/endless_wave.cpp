// bench-deps: aircraft forces missions flow engine_app
// One physics step of an endless wave as the mission manager spawns it from the
// built-in database: the player's fighter and the wave's aircraft and ground
// units flying, deciding and firing. Wave 20 is the heaviest load a player
// meets offline (target: at most 1 ms); waves 1 and 40 frame it.
#include <benchmark/benchmark.h>

#include "PhysicsStep.h"

#include "aircraft/FighterModels.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerRig.h"
#include "database/CommonDB.h"
#include "engine/base/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "missions/MissionManager.h"

namespace {
void BM_EndlessWaveStep(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::World::Get().Reset();
    engine::Time::Reset();
    engine::SeedRandomGenerators(3);
    CommonDB::Reset();
    if (!CommonDB::LoadInfo(CommonDB::CommonDBInfo())) {
        state.SkipWithError("built-in database missing");
        return;
    }
    GameManager* gm = engine::GameObject::Create("GM")->AddComponent<GameManager>();
    gm->SetEnabled(false);
    GameManager::Me = gm;
    MissionManager::OperationUID = 1;
    MissionManager* mm = engine::GameObject::Create("MM")->AddComponent<MissionManager>();
    mm->BeginMissionState();
    RegisterFighterTemplates();
    PlayerRig::ModelTemplate = [](int row) { return PlayerFighterTemplate(row); };
    Player* p = PlayerRig::Build(1);
    p->ResetFromDataBase(SharedPlayerData{}, {0, 400, -900});
    GameManager::GameMode = GameMODE::Strike;
    MissionManager::WaveNo = static_cast<int>(state.range(0));
    mm->SpawnEndlessEnemies();
    int air = 0, ground = 0;
    for (const auto& u : mm->AIAirForces) air += u.Get() != nullptr;
    for (const auto& u : mm->AIGroundForces) ground += u.Get() != nullptr;
    AIForce* first = mm->AIAirForces.empty() ? nullptr : mm->AIAirForces[0].Get();
    const engine::Vec3 from = first ? first->transform()->Position() : engine::Vec3{};
    for (auto _ : state) bench::PhysicsStep();
    // Shows the wave flies rather than standing idle: the first aircraft's distance covered.
    if (first && first == mm->AIAirForces[0].Get())
        state.counters["first_moved_m"] = static_cast<double>(glm::length(first->transform()->Position() - from));
    state.counters["aircraft"] = air;
    state.counters["ground"] = ground;
    GameManager::GameMode = GameMODE::Hangar;
    GameManager::Me = nullptr;
    PlayerRig::ModelTemplate = nullptr;
    MissionManager::WaveNo = 0;
    engine::World::Get().Reset();
    CommonDB::Reset();
}
// A wave's first minute of game time (3,000 steps), from its spawn: the fight a player meets, not the
// quiet that follows once one side is gone.
BENCHMARK(BM_EndlessWaveStep)->Arg(1)->Arg(20)->Arg(40)->Iterations(3000)->Unit(benchmark::kMicrosecond);
}  // namespace
