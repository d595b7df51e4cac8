#pragma once
// The static state of the current mission: written by the game manager before
// a mission scene loads, read by the units, the flight, the menus and the
// results screen, and kept after the scene for the hangar. The mission manager
// names the same fields (MissionManager::OperationUID, ...).
#include <vector>

#include "core/EndReason.h"
#include "core/WeatherCondition.h"

struct MissionState {
    static int OperationUID;  // 0 career, 1 endless, 2 and 3 online air, 4 online naval
    static int MissionNo;
    static int CheckPoint;
    static int SceneNo;
    static WeatherCondition Weather;
    static float EvadeEnergy;  // 0..1
    // End reasons of this run's missions, oldest first (the hangar popups read them).
    static std::vector<END_REASON> EndReasonList;
};
