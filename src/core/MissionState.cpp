/*
 * Sets the values before any mission: scene 1, sunny weather, full evade energy, no end reasons.
 */
#include "core/MissionState.h"

int MissionState::OperationUID = 0;
int MissionState::MissionNo = 0;
int MissionState::CheckPoint = 0;
int MissionState::SceneNo = 1;
WeatherCondition MissionState::Weather = WeatherCondition::Sunny;
float MissionState::EvadeEnergy = 1;
std::vector<END_REASON> MissionState::EndReasonList;
