// bench-deps: forces missions flow engine_app
// One physics step of a full battle: 64 AI aircraft flying and deciding in
// their state machines, 40 ground units deciding their weapons, 256 guided
// missiles steering, and 2,000 gun rounds in flight with their contacts
// (target: at most 1 ms on one core). The argument is the load in quarters
// (1, 2, 4, 8: a quarter, half, the full and double load); the stocks of
// missiles and rounds are topped up between steps outside the timing.
#include <benchmark/benchmark.h>

#include "PhysicsStep.h"

#include <cmath>

#include "database/CommonDB.h"
#include "engine/base/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "forces/AIAirForce.h"
#include "forces/AbstractMissile.h"
#include "forces/Munitions.h"
#include "missions/MissionManager.h"

namespace {
class GroundUnit : public AIForce {
public:
    void FixedStep() override { WeaponStep(); }
};

std::shared_ptr<InstrumentProps> Props(int gun, int missile) {
    // Hit points no battle of this length can take: the load stays the same.
    return std::make_shared<InstrumentProps>(0, 1e12f, gun, missile, -1, 5.f, 20.f, 1.5f, 6.f, 0.f, 6.f, 4.f, 10.f,
                                             30.f, 400.f, 900.f, 0.7f);
}

void BM_CombatStep(benchmark::State& state) {
    const float load = static_cast<float>(state.range(0)) / 4.f;
    const int aircraft = static_cast<int>(64 * load), ground = static_cast<int>(40 * load);
    const int missiles = static_cast<int>(256 * load), bullets = static_cast<int>(2000 * load);
    engine::Log::SetEchoToStderr(false);
    engine::World::Get().Reset();
    engine::Time::Reset();
    engine::SeedRandomGenerators(3);
    CommonDB::Reset();
    CommonDB::FighterSpeedMltplyr = 1;
    FighterData f;
    f.Speed = 100;
    f.Health = 100;
    f.Radar = 600;
    CommonDB::Fighters = {f};
    CommonDB::Missiles.resize(17);
    CommonDB::Missiles[0].Damage = 1;
    CommonDB::Missiles[5].Damage = 1;
    CommonDB::Missiles[5].Speed = 60;
    CommonDB::Missiles[5].Tracking = 40;
    GameManager* gm = engine::GameObject::Create("GM")->AddComponent<GameManager>();
    gm->SetEnabled(false);
    GameManager::Me = gm;
    MissionManager* mm = engine::GameObject::Create("MM")->AddComponent<MissionManager>();
    mm->InitMission();
    Munitions* mun = Munitions::Me();
    mun->ShowTracers = false;
    mun->SampleBullet.LifeTime = 3;
    const float side = 1500.f * std::cbrt(load);  // the same density at every load
    engine::Random& rng = engine::SharedRandom();
    auto spot = [&](float y) { return engine::Vec3(rng.Range(-side, side), y, rng.Range(-side, side)); };
    std::vector<AIForce*> units;
    for (int i = 0; i < aircraft; ++i) {
        auto* go = engine::GameObject::Create("Air");
        go->transform()->SetPosition(spot(300 + rng.Range(0.f, 200.f)));
        auto* u = go->AddComponent<AIAirForce>();
        u->ResetFromDataBase(std::make_shared<Pilot>("a", "AIA" + std::to_string(i), i % 2, PILOT::AI, AI_MODE::None),
                             Props(0, 5));
        mm->AddUnit(u, true);
        units.push_back(u);
    }
    for (int i = 0; i < ground; ++i) {
        auto* go = engine::GameObject::Create("Ground");
        go->transform()->SetPosition(spot(0));
        auto* u = go->AddComponent<GroundUnit>();
        u->ResetFromDataBase(FORCE_KIND::Ground,
                             std::make_shared<Pilot>("g", "AIG" + std::to_string(i), i % 2, PILOT::AI, AI_MODE::None),
                             Props(0, 5));
        mm->AddUnit(u, false);
        units.push_back(u);
    }
    auto pilot = std::make_shared<Pilot>("s", "S", 2, PILOT::AI, AI_MODE::None);
    auto topUp = [&] {
        for (int i = mun->LiveMissileCount(); i < missiles; ++i) {
            AIForce* target = units.empty() ? nullptr
                                            : units[static_cast<std::size_t>(rng.Range(0, int(units.size())))];
            AbstractMissile* m = mun->SpawnMissile(spot(400), engine::QuatUtil::Euler(0, rng.Range(0.f, 360.f), 0));
            m->Lifetime = 1e6f;
            m->FireMissile(pilot, nullptr, 80, target, nullptr, 5, 1, 1);
        }
        for (int i = mun->LiveBulletCount(); i < bullets; ++i) {
            TurretBullet b;
            b.SenderPilot = pilot;
            b.TurretId = 0;
            b.Damage = 1;
            b.Position = spot(rng.Range(0.f, 500.f));
            b.Rotation = engine::QuatUtil::Euler(rng.Range(-20.f, 20.f), rng.Range(0.f, 360.f), 0);
            b.Speed = 100;
            mun->FireBullet(std::move(b));
        }
    };
    GameManager::GameMode = GameMODE::Strike;
    auto step = [] { bench::PhysicsStep(); };
    topUp();
    for (int i = 0; i < 100; ++i) step();  // past the missiles' drop, into the fight
    for (auto _ : state) {
        state.PauseTiming();
        topUp();
        state.ResumeTiming();
        step();
    }
    state.counters["missiles"] = mun->LiveMissileCount();
    state.counters["bullets"] = mun->LiveBulletCount();
    GameManager::GameMode = GameMODE::Hangar;
    GameManager::Me = nullptr;
    engine::World::Get().Reset();
    CommonDB::Reset();
}
BENCHMARK(BM_CombatStep)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
}  // namespace
