#pragma once
// The mission runtime's manager. Its static mission state (MissionState, named
// here as the manager's own fields) is written before a mission scene loads
// and stays readable after it for the results screen. It is the running
// mission's roster of units (the units report their deaths to it) and the
// game manager's mission host (InitMission builds the loaded mission).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EndReason.h"
#include "core/MissionState.h"
#include "database/DBRecords.h"
#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "flow/GameScreens.h"
#include "forces/MissionRoster.h"
#include "net/SharedPlayerData.h"

class AIAirForce;
class AIForce;
class Player;
class CareerRunner;
class CareerWorld;
class Instrument;
class Pilot;
class TutorialRunner;
struct InstrumentProps;
namespace engine {
class GameObject;
}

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

    static int WaveNo;
    static double StrikeStartTime;
    // The reason of the mission's end once EndMission accepted one.
    static END_REASON EndReason;
    // No intro: the pilot is ready at once (headless and autopilot runs).
    static bool SkipIntro;
    // Dialogues close themselves once shown (autopilot runs).
    static bool AutoDismissDialogs;
    // Told when the results screen opens, after the results were applied.
    static std::function<void(END_REASON)> ResultsOpened;
    // Told when the strike begins and the pilot flies (the app opens the fighting HUD).
    static std::function<void()> StrikeStarted;

    float IntroSeconds = 3;  // the intro's length before the pilot is ready
    float MissionCheckIntrvl = 5, FirstWaveDelay = 10, WaveDelay = 10;
    bool NextWaveRequested = false;

    MissionManager();
    ~MissionManager() override;
    void OnCreate() override;
    void OnDestroy() override;
    void FixedStep() override;
    void Update() override;  // the music's dogfight swell, by frame time
    // Builds the mission for the loaded scene: the player from the profile,
    // then the career script or the endless waves.
    void InitMission() override;
    // The mission's counters, score and mode, as a new mission starts them.
    void BeginMissionState();

    // The spawn primitives: the first empty or dead slot gets a new unit;
    // none when every slot holds a living one.
    AIAirForce* SpawnAIAirForce(std::shared_ptr<Pilot> pilot, const engine::Vec3& pos,
                                std::shared_ptr<InstrumentProps> props, const engine::Vec3& forward = {0, 0, 1});
    AIForce* SpawnAIGroundForce(std::shared_ptr<Pilot> pilot, const engine::Vec3& pos,
                                std::shared_ptr<InstrumentProps> props);
    static engine::Vec3 TeamPos(int team, int pos);
    static engine::Vec3 GenericSpawnPoin(const std::string& media, engine::Vec3 p, float spread);

    // An endless wave's make-up: the fighter type of every aircraft, the ground
    // units and the weapon tier.
    struct EndlessWave {
        std::vector<int> AirTypes;
        int Ground = 0;
        int Tier = 0;
        float GroundHP = 0;
    };
    static EndlessWave WaveMakeup(int wave, int aiSkins);
    void ContinueEndlessMission(bool firstWave);
    void SpawnEndlessEnemies();

    // Ends the mission once: the first call wins and later ones are ignored
    // (returns whether this call was the one). After `delay` s the strike ends,
    // one second later the results are applied and the results screen opens.
    bool EndMission(END_REASON reason, END_CAM endCam, float delay);
    bool MissionEnded() const { return ended_; }
    // Pays the mission through the profile's transaction, once per mission;
    // false when it was paid already.
    bool ApplyResults();
    int RemainingEnemies() const { return EnemySpawned - EnemyKilled; }
    // Kills by the local player and its deaths, from the death reports.
    static int PlayerKills();
    static int PlayerDeaths();
    static int Gold4Score();
    static int LastPrize;  // the finish prize the results paid
    // What the results changed in the profile: gold and experience gained.
    static int ResultGold, ResultXP;
    // The objective line the career script set last.
    static std::string Objective;
    const CareerRunner* Runner() const { return runner_.get(); }
    const TutorialRunner* Tutorial() const { return tutorial_.get(); }

    static bool IsOnlineOperation() { return MissionRoster::IsOnlineOperation(); }
    // Started by every unit's death: counts it (the report is already recorded).
    engine::Routine SomeOneIsDead(std::shared_ptr<Pilot> killed, std::shared_ptr<Pilot> killer,
                                  Instrument* killedIns, Instrument* killerIns, int missileIndex);
    void PlayerHitSth(float damage) override;

    // --- online operations (MissionManager_Online.cpp)
    struct OnlinePlayer {
        SharedPlayerData sharedData;
        int pos = 0;  // formation slot within its team
        int Kills = 0, Deaths = 0;
        float RandomDiff = 0;
    };
    static std::vector<OnlinePlayer> OnlinePlayers;
    static int TeamScore[8];
    static float PlayerSpawnDelay;
    static float MaxNavyOnlineShipHealth;
    int fixedFrame = 0;
    int onlineIntrvl = 50;  // a position report every this many physics steps
    // The local participant's roster entry (its id is this device's handle).
    static const OnlinePlayer* MyOnlinePlayer();
    AIAirForce* SpawnOnlineAIAirForce(const OnlinePlayer& player);
    AIForce* SpawnNavyOnlineShip(int team, int uid, float health, float angle, float dist, bool hasTurret,
                                 bool hasMissile);
    // Counts one kill into TeamScore as the operation scores it (air kills in
    // 2 and 3, sunk ships in 4; none across the same team) and tells whether
    // that ended the match, and how it ended for the player's team.
    static std::optional<END_REASON> ScoreTicket(int operation, int killerTeam, int killedTeam, bool killedIsAir,
                                                 int playerTeam);
    // Fills the match channel's mission hooks; called once when the manager is created.
    static void WireRealtimeHooks();

protected:
    void InitOnlineMission(Player& player);
    void OnlineStrikeBegins();
    void OnlineStep();
    void OnlineDeath(const PilotPtr& killed, const PilotPtr& killer, Instrument* killedIns, bool killedIsPlayer);
    engine::Routine RespawnOnlineAIAirForce(std::string pilotId, float delay);
    engine::Routine RespawnPlayer(float delay);
    engine::Routine EndSequence(END_REASON reason, END_CAM endCam, float delay);
    engine::Routine StrikeBegins();
    void StartCareer();
    void UnitDied(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns,
                  int missileIndex) override;

private:
    bool built_ = false, ended_ = false, paid_ = false;
    double nextCrashCheck_ = 0, nextWaveCheck_ = 0;
    std::unique_ptr<CareerWorld> world_;
    std::unique_ptr<CareerRunner> runner_;
    std::unique_ptr<TutorialRunner> tutorial_;
};
