#include "app/GameScenes.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FighterModels.h"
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
// Circles the camera around the selected fighter until the hangar scene has its own content.
class HangarOrbit : public engine::Behaviour {
public:
    engine::Vec3 target{0, 0, 0};
    float radius = 38.f, height = 9.f, speed = 12.f;  // degrees per second
    void LateUpdate() override {
        float a = glm::radians(static_cast<float>(engine::Time::UnscaledTime()) * speed);
        transform()->SetPosition(target + engine::Vec3(std::sin(a) * radius, height, std::cos(a) * radius));
        transform()->LookAt(target);
    }
};

void BuildHangarStandIn() {
    engine::GameObject* levelObject = engine::GameObject::Create("LevelManager");
    levelObject->SetActive(false);
    auto* level = levelObject->AddComponent<LevelManager>();
    level->LevelNo = 2;
    level->LevelFile = "Level2";
    levelObject->SetActive(true);
    level->LevelCinematicBegins(WeatherCondition::Sunny);
    level->LevelStrikeBegins();

    engine::Vec3 at(0.f, std::max(level->GridHeight(0.f, 0.f), 0.f) + 140.f, 0.f);
    int row = GameManager::Client ? GameManager::Client->fighter_id : 0;
    if (engine::GameObject* model = PlayerFighterTemplate(row))
        engine::Instantiate(model, at, engine::QuatUtil::Euler(0.f, 30.f, 0.f));
    engine::GameObject* cam = engine::GameObject::Create("HangarCamera");
    auto* cc = cam->AddComponent<engine::CameraComponent>();
    cc->farClip = 9000.f;
    cc->fieldOfView = 50.f;
    cam->AddComponent<HangarOrbit>()->target = at;
}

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
    engine::SceneManager::Register("Hangar", BuildHangarStandIn);
    WireMissionHud();
}
