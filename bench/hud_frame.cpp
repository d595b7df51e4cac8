// bench-deps: hud missions flow engine_app engine_ui
// One frame of the fighting HUD in a crowded fight (target: at most 1 ms on one
// core): a marker on every unit slot the HUD has (40 aircraft, half of them
// allies, and 20 enemy ground units, all in view, one enemy locked), the radar
// with an icon for each of them, and a full kill feed. The frame is the HUD's
// and the radar's update and the interface's triangles; the player drifts back
// and forth so the markers move and their distance texts change.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "aircraft/FlightCamera.h"
#include "aircraft/Player.h"
#include "database/CommonDB.h"
#include "engine/base/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Overlay2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/UIRoot.h"
#include "flow/GameManager.h"
#include "forces/AIAirForce.h"
#include "hud/GUIFightingHUD.h"
#include "hud/GUIRadar.h"
#include "missions/MissionManager.h"

namespace {
class GroundUnit : public AIForce {};

std::shared_ptr<InstrumentProps> Props() {
    return std::make_shared<InstrumentProps>(0, 100.f, 0, 5, -1, 5.f, 20.f, 1.5f, 6.f, 0.f, 6.f, 4.f, 10.f, 30.f, 400.f,
                                             900.f, 0.7f);
}

void BM_HudFrame(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::World::Get().Reset();
    engine::Time::Reset();
    engine::SeedRandomGenerators(5);
    CommonDB::Reset();
    CommonDB::FighterSpeedMltplyr = 1;
    FighterData f;
    f.Speed = 100;
    f.Health = 100;
    f.Radar = 3000;
    CommonDB::Fighters = {f};
    CommonDB::Missiles.resize(17);
    GameManager* gm = engine::GameObject::Create("GM")->AddComponent<GameManager>();
    gm->SetEnabled(false);
    GameManager::Me = gm;
    MissionManager::SkipIntro = true;
    MissionManager* mm = engine::GameObject::Create("MM")->AddComponent<MissionManager>();
    mm->InitMission();
    Player* p = Player::Me;
    if (!p || !p->PlayerCamera) {
        state.SkipWithError("the mission built no player with a camera");
        return;
    }
    engine::Transform* cam = p->PlayerCamera->transform();
    cam->SetPositionAndRotation(p->transform()->Position(), p->transform()->Rotation());
    engine::Random& rng = engine::SharedRandom();
    // Spread over the middle 80% of the view, 300 to 2,000 units ahead.
    const float t = std::tan(glm::radians(p->PlayerCamera->fieldOfView * 0.5f)), aspect = 1280.f / 720.f;
    auto ahead = [&] {
        const float d = rng.Range(300.f, 2000.f);
        return cam->Position() + cam->Forward() * d + cam->Right() * (d * t * aspect * rng.Range(-0.8f, 0.8f)) +
               cam->Up() * (d * t * rng.Range(-0.8f, 0.8f));
    };
    const int mine = p->Team();
    AIForce* firstEnemy = nullptr;
    for (int i = 0; i < MissionRoster::AirSlots; ++i) {
        auto* go = engine::GameObject::Create("Air");
        go->transform()->SetPosition(ahead());
        auto* u = go->AddComponent<AIAirForce>();
        const int team = i % 2 ? mine : 1 - mine;
        u->ResetFromDataBase(std::make_shared<Pilot>("a", "Pilot " + std::to_string(i), team, PILOT::AI, AI_MODE::None),
                             Props());
        mm->AddUnit(u, true);
        if (!firstEnemy && team != mine) firstEnemy = u;
    }
    for (int i = 0; i < MissionRoster::GroundSlots; ++i) {
        auto* go = engine::GameObject::Create("Ground");
        go->transform()->SetPosition(ahead());
        auto* u = go->AddComponent<GroundUnit>();
        u->ResetFromDataBase(
            FORCE_KIND::Ground,
            std::make_shared<Pilot>("g", "Tank " + std::to_string(i), 1 - mine, PILOT::AI, AI_MODE::None), Props());
        mm->AddUnit(u, false);
    }
    if (firstEnemy) {
        p->LockedEnemy = firstEnemy;
        p->LockPercent = 1;
        firstEnemy->LockTimePassed = CommonDB::LockDuration + 0.1f;
    }
    GUIFightingHUD* hud = GUIFightingHUD::Open(nullptr, nullptr);
    engine::UIRoot* root = engine::GameObject::FindObjectOfType<engine::UIRoot>();
    if (!hud || !root || !hud->Radar) {
        state.SkipWithError("the HUD did not open");
        return;
    }
    root->SetScreenSize(1280, 720);
    for (int i = 0; i < GUIFightingHUD::kFeedRows; ++i)
        hud->AddKill(mine, "Pilot " + std::to_string(2 * i), 1 - mine, "Pilot " + std::to_string(2 * i + 1), 5);
    engine::Overlay2D out;
    int frame = 0;
    const engine::Vec3 start = p->transform()->Position();
    auto run = [&] {
        ++frame;
        p->transform()->SetPosition(start + cam->Forward() * (0.5f * static_cast<float>(frame % 100)));
        cam->SetPosition(p->transform()->Position());
        hud->LateUpdate();
        hud->Radar->LateUpdate();
        out.Clear();
        root->Draw(out);
        benchmark::DoNotOptimize(out.Vertices().data());
    };
    for (int i = 0; i < 10; ++i) run();
    for (auto _ : state) run();
    state.counters["markers"] = GUIFightingHUD::LastStats().markers;
    state.counters["radar_icons"] = hud->Radar->ShownIcons();
    state.counters["triangles"] = double(out.TriangleCount());
    GameManager::Me = nullptr;
    engine::World::Get().Reset();
    CommonDB::Reset();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
