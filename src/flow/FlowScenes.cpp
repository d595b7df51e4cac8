/*
 * Supplies the functions that build the game's scenes and the callbacks through which the
 * database, profile, packet and analytics code reach the running game. A scene is registered as a
 * name with a builder, which creates its objects and components in code. The GUI builder sets up
 * the main managers in a fixed order, and the hangar builder borrows a mission level as its
 * backdrop. Callbacks that need the client look it up when they run, so they follow a replaced
 * client and cope with a missing one.
 */
#include "flow/FlowScenes.h"

#include <algorithm>
#include <cmath>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/math/Random.h"
#include "aircraft/FighterModels.h"
#include "engine/scene/MathUtil.h"
#include "engine/world/CameraComponent.h"
#include "flow/LevelManager.h"
#include "flow/LevelScenes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "flow/Loading.h"
#include "flow/MainGameObject.h"
#include "menus/GUIManager.h"
#include "missions/MissionManager.h"
#include "net/ServerManager.h"
#include "profile/Cipher.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikPlugin.h"

namespace {
// Circles the camera around the selected fighter until the hangar scene has its own content.
class HangarOrbit : public engine::Behaviour {
public:
    engine::Vec3 target{0, 0, 0};
    float radius = 38.f, height = 9.f, speed = 12.f;  // degrees per second
    void LateUpdate() override {
        // The unscaled clock keeps the camera turning while game time is slowed or paused. At 12
        // degrees per second a full circle takes 30 seconds.
        float a = glm::radians(static_cast<float>(engine::Time::UnscaledTime()) * speed);
        // With the default values, angle 0 puts the camera at target + (0, 9, 38) and 90 degrees
        // at target + (38, 9, 0).
        transform()->SetPosition(target + engine::Vec3(std::sin(a) * radius, height, std::cos(a) * radius));
        transform()->LookAt(target);
    }
};

void BuildHangarStandIn() {
    engine::GameObject* levelObject = engine::GameObject::Create("LevelManager");
    // Kept inactive while the level number and file are filled in, so that nothing run by
    // activation finds them unset.
    levelObject->SetActive(false);
    auto* level = levelObject->AddComponent<LevelManager>();
    level->LevelNo = 2;
    level->LevelFile = "Level2";
    levelObject->SetActive(true);
    level->LevelCinematicBegins(WeatherCondition::Sunny);
    level->LevelStrikeBegins();

    // Ground below zero counts as zero: a height of 25 puts the fighter at 165, a height of -10 at
    // 140.
    engine::Vec3 at(0.f, std::max(level->GridHeight(0.f, 0.f), 0.f) + 140.f, 0.f);
    // With no client loaded, row 0 is shown.
    int row = GameManager::Client ? GameManager::Client->fighter_id : 0;
    // If there is no template for the row, the scene goes on without a fighter and the camera
    // circles the empty spot.
    if (engine::GameObject* model = PlayerFighterTemplate(row))
        engine::Instantiate(model, at, engine::QuatUtil::Euler(0.f, 30.f, 0.f));
    engine::GameObject* cam = engine::GameObject::Create("HangarCamera");
    auto* cc = cam->AddComponent<engine::CameraComponent>();
    cc->farClip = 9000.f;
    cc->fieldOfView = 50.f;
    cam->AddComponent<HangarOrbit>()->target = at;
}

// Creates a named object, tags it with its kind and then adds T, so the tag is already there when
// T arrives. With T = void the object gets the tag alone and the result is null; the constexpr
// test keeps AddComponent<void> from being instantiated.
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
    // The pointer is kept because ServerManager is handed it below, so this object has to come
    // first.
    GameManager* gm = MainObject<GameManager>("GameManager", MainGameObject::KIND::GameManager);
    // Created last: its creation starts the game manager and the start-up sequence.
    engine::GameObject* go = engine::GameObject::Create("ServerManager");
    go->AddComponent<MainGameObject>()->MyKind = MainGameObject::KIND::ServerManager;
    go->AddComponent<ServerManager>()->GM = gm;
}
}  // namespace

// Only stores the overlay pointer, so the caller must keep that world alive for as long as the
// menus draw into it.
void RegisterFlowScenes(engine::RenderWorld* overlay) {
    // The menus draw over whatever the scenes show.
    GUIManager::RenderTarget = overlay;
    engine::SceneManager::Register("Loading", [] { engine::GameObject::Create("Loading")->AddComponent<Loading>(); });
    engine::SceneManager::Register("GUI", BuildGuiScene);
    RegisterLevelScenes();
    RegisterFighterTemplates();
    engine::SceneManager::Register("Hangar", BuildHangarStandIn);
}

void WireGameHooks() {
    LevelManager::InStrike = [] { return GameManager::GameMode == GameMODE::Strike; };
    GameDic::StoreSelected = [](const AppStore& s) {
        ServerManager::UseHttps = s.UseHttps;
        ServerManager::IPAddress = s.IpAddress;
        ServerManager::ProjectName = s.ProjectName;
        ServerManager::PortNo = s.PortNo;
        ServerManager::DebugDBName = s.DebugDBName;
    };
    TarvikPlugin::Text = [](const std::string& key) { return GameDic::tr(std::string_view(key)); };
    // A value copied once, unlike the callbacks around it: wiring before the game manager exists
    // leaves 0 here.
    CommonDB::Game.Version = GameManager::Me ? GameManager::Me->Version : 0;
    CommonDB::Game.ShowForceUpgrade = [] {
        TarvikPlugin::ShowForceUpgradeMessage("Upgrade", "This version of the game is too old. Please upgrade.");
    };
    CommonDB::Game.SwitchDebugOn = [] {
        // The two instance fields need a game manager; the global mode below changes with or
        // without one.
        if (GameManager::Me) GameManager::Me->DebugMode = DebugMODE::DefaultDebug;
        if (GameManager::Me) GameManager::Me->TestADUnits = true;
        TarvikDebug::CurrentMode = DebugMODE::DefaultDebug;
    };
    CommonDB::Game.ValidateDefaultClient = [](const std::string& row, std::string* error) {
        return GameClient::ValidateDefaultUserRow(row, error);
    };
    CommonDB::Game.DAPercent = [] { return TarvikAnalytics::DAPercent(); };

    CommonDB::Profile.CurrentTimeRough = [] { return GameManager::CurrentTimeRough(); };
    CommonDB::Profile.Score = [] { return GameManager::Client ? GameManager::Client->score : 0; };
    CommonDB::Profile.EnergyTime = [] { return GameManager::Client ? GameManager::Client->energy_time : 0; };
    CommonDB::Profile.MissileUnlocked = [](int id) {
        auto& c = GameManager::Client;
        // A missing client, a negative id and an id past the end all count as locked. With 5
        // missiles only ids 0 to 4 are looked up.
        return c && id >= 0 && id < int(c->missiles_data.size()) && c->missiles_data[id].Unlocked != 0;
    };
    CommonDB::Profile.MissileSlot = [](int slot) {
        auto& c = GameManager::Client;
        if (!c) return 0;
        // Slots count from 0 while the fields count from 1. Any number other than 0 or 1, even a
        // negative one, reads the third field.
        return slot == 0 ? c->missile_slot_1 : slot == 1 ? c->missile_slot_2 : c->missile_slot_3;
    };

    GameClient::DefaultUserRowSource = [] { return CommonDB::DefaultUserRow; };
    GameClient::RandomClientNameSource = [] { return CommonDB::RandomClientName(); };
    GameClient::RandomIntSource = [](int a, int b) { return engine::SharedRandom().Range(a, b); };
    // Lends a pointer that may be null; it is fetched anew at each call because the client can be
    // replaced.
    PacketManager::LiveClient = []() -> GameClient* { return GameManager::Client.get(); };
    PacketManager::Now = [] { return GameManager::CurrentTimeRough(); };
    PacketManager::ProfileReplaced = [] {
        if (GameManager::Me) GameManager::Me->FinalizeClientData();
    };
    TarvikAnalytics::Encrypt = [](const std::string& s) { return Cipher::Encrypt(s); };
    TarvikAnalytics::Decrypt = [](const std::string& s) { return Cipher::Decrypt(s); };
}
