#pragma once
// The mission runtime's manager. Its static mission state is written before a
// mission scene loads and stays readable after it for the results screen.
#include <memory>
#include <string>
#include <vector>

#include "database/DBRecords.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "missions/EndReason.h"

class AIForce;
class Instrument;
class Pilot;

class MissionManager : public engine::Behaviour {
public:
    static constexpr int AirSlots = 40;
    static constexpr int GroundSlots = 20;

    static MissionManager* Me;
    static int OperationUID;
    static int MissionNo;
    static int CheckPoint;
    static int SceneNo;
    static WeatherCondition Weather;
    static int MissionScore;
    static float EvadeEnergy;  // 0..1
    static int EnemySpawned, EnemyKilled, EnemyFighterSpawned, EnemyFighterKilled;
    static int AllySpawned, AllyKilled, AllyFighterSpawned, AllyFighterKilled;
    // End reasons of this run's missions, oldest first (the hangar popups read them).
    static std::vector<END_REASON> EndReasonList;

    // One death as the units reported it, kept for the mission's bookkeeping.
    struct DeathReport {
        std::string killedId, killedName, killerId, killerName;
        int killedTeam = 0, killerTeam = 0;
        bool killedIsAir = true;
        int missileIndex = -1;
        double time = 0;
    };
    static std::vector<DeathReport> DeathReports;

    // Unit slots (empty handles, or units that may be dead and reused).
    std::vector<engine::Handle<AIForce>> AIAirForces = std::vector<engine::Handle<AIForce>>(AirSlots);
    std::vector<engine::Handle<AIForce>> AIGroundForces = std::vector<engine::Handle<AIForce>>(GroundSlots);

    void OnCreate() override;
    void OnDestroy() override;
    // Builds the mission for the loaded scene; the full mission runtime lives
    // with the missions subsystem, this sets the game mode the start needs.
    void InitMission();

    // The operation table's isOnline of the current operation (false when absent).
    static bool IsOnlineOperation();
    // Started by every unit's death: counts it and records the report.
    engine::Routine SomeOneIsDead(std::shared_ptr<Pilot> killed, std::shared_ptr<Pilot> killer,
                                  Instrument* killedIns, Instrument* killerIns, int missileIndex);
    void PlayerHitSth(float damage);
    // Puts a unit in the first empty or dead slot of its array; false when all are alive.
    bool AddUnit(AIForce* unit, bool air);
};
