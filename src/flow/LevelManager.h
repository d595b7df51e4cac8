#pragma once
// The level of a mission scene: its play-area values, the ground height under
// any point, its weather (sky, fog, key light, lens dirt, building lights) and
// the pictures on its four terrain tiles. One per mission scene, reachable
// through Me while the scene lives.
//
// Set LevelFile (data/levels/<LevelFile>.json) in the scene; the level's
// values, tiles and weather packs are built from it when the object is created.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "flow/LevelData.h"
#include "flow/Weather.h"

namespace engine {
class GameObject;
class IStorage;
class LightComponent;
class LensFlareComponent;
}  // namespace engine
class StaticTerrain;
class WeatherPack;

class LevelManager : public engine::Behaviour {
public:
    static LevelManager* Me;

    // ---- seams filled by the game's other parts (empty: the defaults said) ----
    // True while the game mode is Strike; empty counts as Strike.
    static std::function<bool()> InStrike;
    // The player aircraft's rotation for the key light's cinematic pose; empty: identity.
    static std::function<engine::Quat()> PlayerRotation;
    // The lens-dirt effect: intensity, radius, texture name.
    static std::function<void(float, float, const std::string&)> LensDirtHandler;

    // ---- scene values ----
    std::string LevelFile;
    int LevelNo = 0;
    std::vector<engine::MaterialPtr> MatBuildings;
    std::vector<WeatherPack*> WeatherPacks;
    std::vector<StaticTerrain*> MainTerrains;

    // ---- weather state copied from the active pack ----
    float LightMltplyr = 1.f;
    engine::LightComponent* PlayerLight = nullptr;
    engine::LensFlareComponent* SunFlare = nullptr;
    float BeginPlayerLightIntensity = 1.f;
    engine::Vec3 BeginPlayerLightLocalRot{0.f};
    float BuildingLights = 0.f;
    std::string LensDirtTex;
    float SunIntensity = 1.f;
    float LensDirtRadius = 1.f;
    float StrikePlayerLightIntensity = 1.f;
    engine::Quat StrikePlayerLightRot{1.f, 0.f, 0.f, 0.f};

    // ---- interface ----
    // Applies a weather: copies the matching pack, sets sky, fog, ambient and
    // building lights, and shows exactly that pack's objects (none when no pack
    // matches; then light, fog and sky stay as they were). False when none matched.
    bool SetWeather(WeatherCondition w);
    // The mission starts: weather (a missing pack falls back to Sunny, logged),
    // the key light's flight pose saved and its cinematic pose set, lens dirt handed on.
    void LevelCinematicBegins(WeatherCondition weather);
    // The player takes control: the key light's flight pose back.
    void LevelStrikeBegins();
    // Ground height under a point: 0 outside Strike or without a grid.
    float TerrainY(const engine::Vec3& pos) const;
    // The grid's height at a point whatever the game mode (the same formula).
    float GridHeight(float x, float z) const;
    // Eta1..4 are the corners (0,0), (1,0), (0,1), (1,1).
    static float BiLinearIntrpl(float Eta1, float Eta2, float Eta3, float Eta4, float fx, float fy);
    static void SetTerrainTexture(StaticTerrain* terrain, engine::TexturePtr texture);
    // Puts the downloaded pictures on the tiles (levels 2 and up); returns how many.
    int ApplyTerrainPictures(const engine::IStorage& storage);

    // Builds the level from data (called by OnCreate with LevelFile's data).
    void Build(const LevelData& data);
    // The level's values (play area, height grid, weather packs) as built; the
    // one copy everything reads. Tools and tests may set a grid directly.
    const LevelData& Data() const { return data_; }
    LevelData& Data() { return data_; }

    void OnCreate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void BuildTiles();
    void BuildSea();
    void BuildTowns();
    void BuildIslands();
    void BuildWeatherPacks();
    WeatherPack* FindPack(WeatherCondition w) const;

    LevelData data_;
    bool built_ = false;
    bool cinematicPoseSet_ = false;
    engine::MaterialPtr windows_;
    std::vector<engine::GameObject*> followView_;  // rain: kept around the camera
};
