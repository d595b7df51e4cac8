#pragma once
// One weather's settings. Its object holds that weather's own sky objects (the
// key light "PlayerLight", the sun's flare "SunFlare", rain), shown only while
// the weather is the level's current one.
#include <string>

#include "engine/base/MathTypes.h"
#include "engine/render/Environment.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "flow/Weather.h"

namespace engine {
class LightComponent;
class LensFlareComponent;
}  // namespace engine

class WeatherPack : public engine::Behaviour {
public:
    WeatherCondition Weather = WeatherCondition::Sunny;
    float LightMltplyr = 1.f;
    engine::LightComponent* PlayerLight = nullptr;
    engine::LensFlareComponent* SunFlare = nullptr;
    float BeginPlayerLightIntensity = 1.f;
    engine::Vec3 BeginPlayerLightLocalRot{0.f};  // Euler degrees
    std::string LensDirtTex;
    float LensDirtIntensity = 1.f;
    float LensDirtRadius = 1.f;
    float BuildingLights = 0.f;
    engine::MaterialPtr skyMain;  // the sky material
    engine::FogMode fogMode = engine::FogMode::Linear;
    engine::Color FogColor{0.7f, 0.8f, 0.9f, 1.f};
    engine::Vec2 FogDistance{300.f, 3000.f};  // linear: start and end; otherwise [1] is the density
    engine::Color Ambient{0.4f, 0.44f, 0.52f, 1.f};
};
