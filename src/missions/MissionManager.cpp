#include "missions/MissionManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/world/CameraComponent.h"
#include "flow/GameManager.h"
#include "services/TarvikDebug.h"

MissionManager* MissionManager::Me = nullptr;
int MissionManager::OperationUID = 0;
int MissionManager::MissionNo = 0;
int MissionManager::CheckPoint = 0;
int MissionManager::SceneNo = 1;
WeatherCondition MissionManager::Weather = WeatherCondition::Sunny;
std::vector<END_REASON> MissionManager::EndReasonList;

void MissionManager::OnCreate() { Me = this; }

void MissionManager::OnDestroy() {
    if (Me == this) Me = nullptr;
}

void MissionManager::InitMission() {
    TarvikDebug::Log("InitMission: operation " + std::to_string(OperationUID) + ", mission " +
                     std::to_string(MissionNo) + ", scene " + std::to_string(SceneNo));
    GameManager::GameMode = GameMODE::StrikeBegining;
    // Until the player's aircraft and its cameras are spawned here, a camera
    // over the level lets the mission scene be seen.
    if (!engine::GameObject::FindObjectOfType<engine::CameraComponent>()) {
        engine::GameObject* cam = engine::GameObject::Create("StandInCamera");
        auto* cc = cam->AddComponent<engine::CameraComponent>();
        cc->farClip = 9000.f;
        cam->transform()->SetPosition(engine::Vec3(0.f, 700.f, -1800.f));
        cam->transform()->LookAt(engine::Vec3(0.f, 150.f, 0.f));
    }
}
