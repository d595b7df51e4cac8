#pragma once
// The mission runtime's manager. Its static mission state is written before a
// mission scene loads and stays readable after it for the results screen.
#include <vector>

#include "database/DBRecords.h"
#include "engine/scene/Component.h"

#include "missions/EndReason.h"

class MissionManager : public engine::Behaviour {
public:
    static MissionManager* Me;

    static int OperationUID;
    static int MissionNo;
    static int CheckPoint;
    static int SceneNo;
    static WeatherCondition Weather;
    // End reasons of this run's missions, oldest first (the hangar popups read them).
    static std::vector<END_REASON> EndReasonList;

    void OnCreate() override;
    void OnDestroy() override;

    // Builds the mission for the loaded scene; the full mission runtime lives
    // with the missions subsystem, this sets the game mode the start needs.
    void InitMission();
};
