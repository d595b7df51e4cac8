#include "missions/MissionManager.h"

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
}
