/*
 * Registers the flow components by name with the fields a scene may set, then one scene per level
 * number. Each scene's callback makes sure a LevelManager exists.
 */
#include "flow/LevelScenes.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/WorldComponents.h"
#include "flow/LevelManager.h"
#include "flow/StaticTerrain.h"
#include "flow/WeatherPack.h"
#include "services/TarvikDebug.h"

void RegisterFlowComponents() {
    engine::RegisterWorldComponents();
    engine::ComponentRegistry::Register<LevelManager>("LevelManager")
        .Field("LevelFile", &LevelManager::LevelFile)
        .Field("LevelNo", &LevelManager::LevelNo);
    engine::ComponentRegistry::Register<WeatherPack>("WeatherPack")
        .Field("LightMltplyr", &WeatherPack::LightMltplyr)
        .Field("BuildingLights", &WeatherPack::BuildingLights);
    engine::ComponentRegistry::Register<StaticTerrain>("StaticTerrain")
        .Field("xSize", &StaticTerrain::xSize)
        .Field("zSize", &StaticTerrain::zSize);
}

void RegisterLevelScenes() {
    // Components are registered first, so their names are known before any level scene can load.
    RegisterFlowComponents();
    for (int n = 1; n <= kLevelCount; ++n) {
        engine::SceneManager::Register("Level " + std::to_string(n), [n] {
            // A manager placed by the scene wins; the fallback below is only for scenes without
            // one.
            if (engine::GameObject::FindObjectOfType<LevelManager>()) return;
            TarvikDebug::LogWarning("Scene 'Level " + std::to_string(n) + "' placed no LevelManager; adding one");
            engine::GameObject* go = engine::GameObject::Create("LevelManager");
            // Inactive until LevelNo and LevelFile are set, because OnCreate picks the level to
            // load from them.
            go->SetActive(false);
            auto* lm = go->AddComponent<LevelManager>();
            lm->LevelNo = n;
            lm->LevelFile = "Level" + std::to_string(n);
            go->SetActive(true);
        });
    }
}
