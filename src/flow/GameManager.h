#pragma once
// The life of the game as a whole: the start, the global game mode, and the
// moves between the hangar scene and the mission scenes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/EndReason.h"
#include "core/GameMODE.h"
#include "core/GameState.h"
#include "database/DBRecords.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneManager.h"
#include "flow/GameScreens.h"
#include "flow/MainGameObject.h"
#include "profile/LiveProfile.h"
#include "services/TarvikDebug.h"

class GameClient;
class ServerManager;
namespace engine {
class GameObject;
}

class GameManager : public engine::Behaviour {
public:
    // --- settings (the scene's values)
    std::string StoreVersion = "1.0";
    std::string ShortVersion;
    int Version = 0;  // the build's number; set from the build at creation
    DebugMODE DebugMode = DebugMODE::NoDebug;
    bool ChannelSurfing = false, NoWaitMode = false, UseLocalCareers = false, UseLocalDic = false;
    bool TestADUnits = false, ShowDebugTutorial = false, PresentationMode = false;
    // A test or load run goes to the hangar even with the tutorial not flown.
    static bool SkipTutorial;
    int SpecificOnlineScene = -1;
    int MissileCheckPerFixedUpdate = 10;
    int EnemyWeaponCheckPerFixedUpdate = 10;
    int LoadPacketCnt = 10;
    float LoadPacketsWeight = 0.5f, AsyncOpsWeight = 0.5f;
    int LoadPacketNo = 0;
    float GUIVolume = 0.5f;
    float WaitAtSplash = 2.f;
    IMissionHost* MM = nullptr;
    engine::GameObject* StrikeTimeParent = nullptr;

    // --- run-time state
    bool firstTimeMainBase = true;
    bool promotionShowed = false;
    int prevLeague = 0;
    bool AllDataGatheredFromServer = false;
    std::shared_ptr<engine::AsyncOperation> AsyncOpHangar, AsyncOpLevel;
    bool coLoadTex = false;

    // --- static state
    static GameManager* Me;
    // The run's profile, game mode and clock offset live below the game flow
    // (LiveProfile, GameState) so that every layer reads the same ones; these
    // are their names here.
    static inline std::unique_ptr<GameClient>& Client = LiveProfile::Client;
    static inline GameMODE& GameMode = GameState::Mode;
    static inline int& ServerClientTimeDifference = GameState::ServerClientTimeDifference;
    static bool IsOnSplashScreen;
    static bool ReturnFromCareer;
    static std::vector<MainGameObject*> MainGameObjects;
    static float lastTotTime;
    // The screens above the game flow (the menu manager registers itself).
    static IGameScreens* Screens;

    // Server time in whole seconds since 1970: the unscaled running time,
    // truncated, minus the clock offset measured against the server.
    static std::int64_t CurrentTimeRough() { return GameState::CurrentTimeRough(); }

    void OnCreate() override;
    void Update() override;  // the load and splash screens' progress
    void OnDestroy() override;

    // The start of the game, in order: Init; the server client's stages (clock
    // offset, newer files, the database with its fall-backs); every main object
    // woken; then the profile, the server account and the splash screen. The
    // GUI scene calls it once, after creating every main object.
    void BeginStart();
    // False when the start cannot go on (this edition has no store record):
    // the error is logged and the player told before the game quits.
    bool Init();
    static void EnableMainGameObjects();
    // The profile's part of the start: the local save, the server account, and
    // one second later the hand-over to the hangar or the tutorial.
    void StartProfile();
    void MainClientLoadFinished();
    // The profile steps of MainClientLoadFinished alone (after a restore
    // replaced the profile: no second hangar load, analytics or ads start).
    void FinalizeClientData();

    void LoadHangar(bool returnFromCareer);
    void LoadStoryMission(int missionNo, int checkPoint);
    void LoadEndlessMission(int missionNo);
    void LoadOnlineMission(int operationUID, int sceneNo);
    void LoadGenericMission(int operationUID, int missionNo, int checkPoint, int sceneNo, WeatherCondition weather);
    void HangarLoadingIsDone();
    void MissionLoadingIsDone();

    // The weather of an endless or online mission: night 1 in 10, rain 3 in 10.
    static WeatherCondition DrawWeather(float r);
    // Number of defeats among the last five missions when the last one was lost, else 0.
    static int RecentDefeats(const std::vector<END_REASON>& reasons);
    // The popup a hangar arrival opens, `sessions` being the analytics count of
    // starts. The hangar arrival (HangarLoadingIsDone) calls it; tests call it
    // alone, without the scene load around it.
    void ChooseHangarPopup(int sessions);

private:
    engine::Routine StartUp();
    void WakeScreens();
    engine::Routine LoadTerrainTexture();
    engine::Routine ShowStrikeMenu();
    bool hangarDoneCalled_ = false;
};
