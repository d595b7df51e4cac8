// bench-deps: aircraft forces missions flow engine_app
// One physics step of the player's aircraft flying a banked turn, plus 64 AI
// units running their weapon step and death checks (target: at most 0.3 ms).
// Argument 0: the plain stand-in rig; 1: the player's fighter-model copy, with
// its surfaces, effects and anchors, as the sandbox flies it.
#include <benchmark/benchmark.h>

#include "PhysicsStep.h"

#include "aircraft/FighterModels.h"
#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerRig.h"
#include "database/CommonDB.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "missions/MissionManager.h"

namespace {
class Unit : public AIForce {
public:
    void FixedStep() override {
        if (IsDead) return;
        transform()->SetPosition(transform()->Position() + transform()->Forward() * (Speed * 0.02f));
        WeaponStep();
    }
};

void BM_PlayerAnd64Units(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::World::Get().Reset();
    engine::Time::Reset();
    CommonDB::Reset();
    CommonDB::FighterSpeedMltplyr = 1;
    FighterData f;
    f.Speed = 100;
    f.Health = 100;
    f.Radar = 1000;
    CommonDB::Fighters = {f};
    CommonDB::Missiles.resize(15);
    GameManager* gm = engine::GameObject::Create("GM")->AddComponent<GameManager>();
    gm->SetEnabled(false);
    GameManager::Me = gm;
    MissionManager* mm = engine::GameObject::Create("MM")->AddComponent<MissionManager>();
    mm->InitMission();
    if (state.range(0)) {
        RegisterFighterTemplates();
        PlayerRig::ModelTemplate = [](int row) { return PlayerFighterTemplate(row); };
    }
    Player* p = PlayerRig::Build(1);
    p->ResetFromDataBase(SharedPlayerData{}, {0, 300, -900});
    for (int i = 0; i < 64; ++i) {
        auto* go = engine::GameObject::Create("U");
        go->transform()->SetPosition({float(i % 8) * 80.f, 300, float(i / 8) * 80.f});
        Unit* u = go->AddComponent<Unit>();
        u->ResetFromDataBase(FORCE_KIND::Air, std::make_shared<Pilot>("u", "AIA1", i % 2, PILOT::AI, AI_MODE::None),
                             std::make_shared<InstrumentProps>(0, 100.f, 0, 5, -1, 0.f, 0.f, 2.f, 5.f, 5.f, 3.f, 2.f,
                                                               30.f, 60.f, 500.f, 800.f, 0.5f));
        u->Speed = 80;
        if (i < 40) mm->AddUnit(u, true);
    }
    GameManager::GameMode = GameMODE::Strike;
    InputControls::Axis = {-0.3f, 0.05f};
    for (auto _ : state) bench::PhysicsStep();
    GameManager::GameMode = GameMODE::Hangar;
    GameManager::Me = nullptr;
    PlayerRig::ModelTemplate = nullptr;
    engine::World::Get().Reset();
    CommonDB::Reset();
}
BENCHMARK(BM_PlayerAnd64Units)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace
