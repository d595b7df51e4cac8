#include "missions/MissionManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/world/CameraComponent.h"
#include <cmath>

#include "database/CommonDB.h"
#include "engine/scene/Time.h"
#include "core/GameState.h"
#include "forces/AIForce.h"
#include "services/TarvikDebug.h"

MissionManager* MissionManager::Me = nullptr;
int MissionManager::MissionScore = 0;
int MissionManager::EnemySpawned = 0, MissionManager::EnemyKilled = 0;
int MissionManager::EnemyFighterSpawned = 0, MissionManager::EnemyFighterKilled = 0;
int MissionManager::AllySpawned = 0, MissionManager::AllyKilled = 0;
int MissionManager::AllyFighterSpawned = 0, MissionManager::AllyFighterKilled = 0;

void MissionManager::OnCreate() {
    Me = this;
    Register();
}

void MissionManager::OnDestroy() {
    if (Me == this) Me = nullptr;
    if (MissionRoster::Current == this) MissionRoster::Current = nullptr;
}

void MissionManager::InitMission() {
    TarvikDebug::Log("InitMission: operation " + std::to_string(OperationUID) + ", mission " +
                     std::to_string(MissionNo) + ", scene " + std::to_string(SceneNo));
    GameState::Mode = GameMODE::StrikeBegining;
    // Until the player's aircraft and its cameras are spawned here, a camera
    // over the level lets the mission scene be seen.
    if (!engine::GameObject::FindObjectOfType<engine::CameraComponent>()) {
        engine::GameObject* cam = engine::GameObject::Create("StandInCamera");
        auto* cc = cam->AddComponent<engine::CameraComponent>();
        cc->farClip = 9000.f;
        cam->transform()->SetPosition(engine::Vec3(0.f, 700.f, -1800.f));
        cam->transform()->LookAt(engine::Vec3(0.f, 150.f, 0.f));
    }
    MissionScore = 0;
    EvadeEnergy = 1;
    EnemySpawned = EnemyKilled = EnemyFighterSpawned = EnemyFighterKilled = 0;
    AllySpawned = AllyKilled = AllyFighterSpawned = AllyFighterKilled = 0;
    DeathReports.clear();
}

void MissionManager::UnitDied(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns,
                              int missileIndex) {
    StartRoutine(SomeOneIsDead(std::move(killed), std::move(killer), killedIns, killerIns, missileIndex));
}

engine::Routine MissionManager::SomeOneIsDead(std::shared_ptr<Pilot> killed, std::shared_ptr<Pilot> killer,
                                              Instrument* killedIns, Instrument* killerIns, int missileIndex) {
    (void)killerIns;
    const Instrument* player = Instrument::LocalPlayer;
    const int playerTeam = player ? player->Team() : 0;
    const bool killedIsPlayer = killed && player && player->MyPilot && killed->id == player->MyPilot->id;
    const bool air = !killedIns || killedIns->Kind == FORCE_KIND::Air;
    if (!killedIsPlayer && killed) {
        if (killed->Team == playerTeam) {
            ++AllyKilled;
            if (air) ++AllyFighterKilled;
        } else {
            ++EnemyKilled;
            if (air) ++EnemyFighterKilled;
        }
    }
    (void)missileIndex;  // already in the report
    TarvikDebug::Log("Killed: " + DeathReports.back().killedName + " by " +
                     (killer ? killer->Name : std::string("-")));
    co_return;
}

void MissionManager::PlayerHitSth(float damage) {
    MissionScore += static_cast<int>(std::ceil(CommonDB::ScorePerDamage * damage));
}
