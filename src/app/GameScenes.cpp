/*
 * Ties scene names to the functions that build them, and gives the menus the world they draw into.
 * Registering "GUI" creates none of the main objects: its builder does, making one tagged object
 * per manager and ending by telling the game manager to begin. The level scenes, the fighter
 * templates and the mission HUD hook are set up in the same call.
 */
#include "app/GameScenes.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FighterModels.h"
#include "aircraft/HangarScene.h"
#include "missions/MissionSounds.h"
#include "app/MissionHud.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/world/CameraComponent.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/LevelScenes.h"
#include "flow/Loading.h"
#include "flow/MainGameObject.h"
#include "menus/GUIManager.h"
#include "missions/MissionManager.h"
#include "net/RealtimeManager.h"
#include "net/ServerManager.h"
#include "profile/GameClient.h"

namespace {
// Sets the kind before T is added, so T's component finds its object already tagged. With T as
// void the object carries the tag alone and the result is null, so only a call with a real T may
// be chained on.
template <class T>
T* MainObject(const char* name, MainGameObject::KIND kind) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->AddComponent<MainGameObject>()->MyKind = kind;
    if constexpr (std::is_same_v<T, void>) {
        return nullptr;
    } else {
        return go->AddComponent<T>();
    }
}

void BuildGuiScene() {
    MainObject<void>("StrikeTimeParent", MainGameObject::KIND::StrikeTimeParent);
    MainObject<MissionManager>("MissionManager", MainGameObject::KIND::MissionManager);
    MainObject<GUIManager>("UIManager", MainGameObject::KIND::UIManager);
    // The match channel's link lives on the server client's object.
    MainObject<ServerManager>("ServerManager", MainGameObject::KIND::ServerManager)
        ->gameObject()
        ->AddComponent<RealtimeManager>();
    GameManager* gm = MainObject<GameManager>("GameManager", MainGameObject::KIND::GameManager);
    // Every main object exists: the game manager's start can find them all.
    gm->BeginStart();
}
}  // namespace

void RegisterGameScenes(engine::RenderWorld* overlay) {
    // The menus draw over whatever the scenes show.
    GUIManager::RenderTarget = overlay;
    engine::SceneManager::Register("Loading", [] { engine::GameObject::Create("Loading")->AddComponent<Loading>(); });
    engine::SceneManager::Register("GUI", BuildGuiScene);
    RegisterLevelScenes();
    RegisterFighterTemplates();
    engine::SceneManager::Register("Hangar", [] {
        BuildHangarScene();
        MissionSounds::PlayMusic("Hangar");
    });
    // Assigns MissionManager::StrikeStarted outright. StartOnlineRun wraps the hook it finds
    // there, so it has to run after this; the other way round, this assignment would drop the
    // autopilot's hook.
    WireMissionHud();
}
