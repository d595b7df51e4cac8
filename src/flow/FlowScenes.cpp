#include "flow/FlowScenes.h"

#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/render/RenderDemo.h"
#include "engine/render/RenderWorld.h"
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
engine::RenderWorld* gBackdrop = nullptr;

// Draws the demo landscape behind a scene that has no content of its own yet.
class Backdrop : public engine::Behaviour {
public:
    void OnCreate() override {
        if (!gBackdrop) return;
        gBackdrop->ClearObjects();
        engine::BuildRenderDemo(*gBackdrop);
    }
    void Update() override {
        if (!gBackdrop) return;
        engine::AnimateRenderDemo(*gBackdrop, static_cast<float>(engine::Time::Now()));
        gBackdrop->Update(engine::Time::Delta(), engine::Time::UnscaledDelta());
    }
    void OnDestroy() override {
        if (gBackdrop) gBackdrop->ClearObjects();
    }
};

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
    GameManager* gm = MainObject<GameManager>("GameManager", MainGameObject::KIND::GameManager);
    // Created last: its creation starts the game manager and the start-up sequence.
    engine::GameObject* go = engine::GameObject::Create("ServerManager");
    go->AddComponent<MainGameObject>()->MyKind = MainGameObject::KIND::ServerManager;
    go->AddComponent<ServerManager>()->GM = gm;
}
}  // namespace

void RegisterFlowScenes(engine::RenderWorld* backdrop) {
    gBackdrop = backdrop;
    // The menus draw over whatever the scenes show.
    GUIManager::RenderTarget = backdrop;
    engine::SceneManager::Register("Loading", [] { engine::GameObject::Create("Loading")->AddComponent<Loading>(); });
    engine::SceneManager::Register("GUI", BuildGuiScene);
    auto backdropScene = [](const char* name) {
        return [name] { engine::GameObject::Create(name)->AddComponent<Backdrop>(); };
    };
    if (!engine::SceneManager::Has("Hangar")) engine::SceneManager::Register("Hangar", backdropScene("Hangar"));
    for (int n = 1; n <= 7; ++n) {
        std::string name = "Level " + std::to_string(n);
        if (!engine::SceneManager::Has(name)) engine::SceneManager::Register(name, backdropScene("Level"));
    }
}

void WireGameHooks() {
    CommonDB::Game.Version = GameManager::Me ? GameManager::Me->Version : 0;
    CommonDB::Game.ShowForceUpgrade = [] {
        TarvikPlugin::ShowForceUpgradeMessage("Upgrade", "This version of the game is too old. Please upgrade.");
    };
    CommonDB::Game.SwitchDebugOn = [] {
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
        return c && id >= 0 && id < int(c->missiles_data.size()) && c->missiles_data[id].Unlocked != 0;
    };
    CommonDB::Profile.MissileSlot = [](int slot) {
        auto& c = GameManager::Client;
        if (!c) return 0;
        return slot == 0 ? c->missile_slot_1 : slot == 1 ? c->missile_slot_2 : c->missile_slot_3;
    };

    GameClient::DefaultUserRowSource = [] { return CommonDB::DefaultUserRow; };
    GameClient::RandomClientNameSource = [] { return CommonDB::RandomClientName(); };
    GameClient::RandomIntSource = [](int a, int b) { return engine::SharedRandom().Range(a, b); };
    PacketManager::LiveClient = []() -> GameClient* { return GameManager::Client.get(); };
    TarvikAnalytics::Encrypt = [](const std::string& s) { return Cipher::Encrypt(s); };
    TarvikAnalytics::Decrypt = [](const std::string& s) { return Cipher::Decrypt(s); };
}
