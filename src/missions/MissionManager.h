#pragma once
// The mission runtime's manager. Its static mission state (MissionState, named
// here as the manager's own fields) is written before a mission scene loads
// and stays readable after it for the results screen. It is the running
// mission's roster of units (the units report their deaths to it) and the
// game manager's mission host (InitMission builds the loaded mission).
#include <memory>
#include <string>
#include <vector>

#include "core/EndReason.h"
#include "core/MissionState.h"
#include "database/DBRecords.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "flow/GameScreens.h"
#include "forces/MissionRoster.h"

class AIForce;
class Instrument;
class Pilot;

class MissionManager : public engine::Behaviour, public MissionRoster, public IMissionHost {
public:
    static MissionManager* Me;
    static inline int& OperationUID = MissionState::OperationUID;
    static inline int& MissionNo = MissionState::MissionNo;
    static inline int& CheckPoint = MissionState::CheckPoint;
    static inline int& SceneNo = MissionState::SceneNo;
    static inline WeatherCondition& Weather = MissionState::Weather;
    static inline float& EvadeEnergy = MissionState::EvadeEnergy;  // 0..1
    static inline std::vector<END_REASON>& EndReasonList = MissionState::EndReasonList;
    static int MissionScore;
    static int EnemySpawned, EnemyKilled, EnemyFighterSpawned, EnemyFighterKilled;
    static int AllySpawned, AllyKilled, AllyFighterSpawned, AllyFighterKilled;

    void OnCreate() override;
    void OnDestroy() override;
    // Builds the mission for the loaded scene; the full mission runtime lives
    // with the missions subsystem, this sets the game mode the start needs.
    void InitMission() override;

    static bool IsOnlineOperation() { return MissionRoster::IsOnlineOperation(); }
    // Started by every unit's death: counts it (the report is already recorded).
    engine::Routine SomeOneIsDead(std::shared_ptr<Pilot> killed, std::shared_ptr<Pilot> killer,
                                  Instrument* killedIns, Instrument* killerIns, int missileIndex);
    void PlayerHitSth(float damage) override;

protected:
    void UnitDied(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns,
                  int missileIndex) override;
};
