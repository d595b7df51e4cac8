/*
 * Sets up or reuses the effects service, then attaches the lens overlay, motion blur and tint to
 * the player's camera. It also installs callbacks through which the overlay and blur read the
 * player and level later, so these look up their objects when called. Repeated calls reuse what
 * already exists.
 */
#include "aircraft/MissionEffects.h"

#include <algorithm>

#include "aircraft/FPSDisplay.h"
#include "aircraft/FastMotionBlur.h"
#include "aircraft/FlightCamera.h"
#include "aircraft/LensDirt.h"
#include "aircraft/Player.h"
#include "aircraft/SimpleColorCorrection.h"
#include "aircraft/SpecialEffects.h"
#include "engine/app/Services.h"
#include "engine/base/Assets.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "flow/LevelManager.h"

namespace {
engine::Color TintOf(WeatherCondition w) {
    switch (w) {
        case WeatherCondition::Rain: return {0.94f, 0.98f, 1.04f, 1.f};
        case WeatherCondition::Night: return {0.9f, 0.95f, 1.1f, 1.f};
        default: return {1.04f, 1.01f, 0.96f, 1.f};
    }
}

// The level's lens-dirt picture by its name ("LensDirt/Sunny"); not read headless (never drawn).
engine::TexturePtr DirtTexture(const std::string& name) {
    // SetSunIntensity takes the null as "keep the present picture".
    if (engine::Kernel().headless || name.empty()) return nullptr;
    return engine::Textures::Load(engine::AssetPath("effects/" + name + ".png"));
}
}  // namespace

SpecialEffects* InstallMissionEffects(Player* player, WeatherCondition weather) {
    SpecialEffects* fx = SpecialEffects::Me;
    if (!fx) {
        fx = engine::GameObject::Create("SpecialEffects")->AddComponent<SpecialEffects>();
        // Templates are loaded for a newly created service, before Install; an existing one skips
        // this.
        fx->LoadTemplates();
    }
    fx->Install();
    // Without a player camera the service is still returned, but nothing is attached.
    if (!player || !player->PlayerCamera) return fx;
    FlightCamera* cam = player->PlayerCamera;
    if (!fx->lensDirt) fx->lensDirt = LensDirt::Build(cam, 0, player->NormalFOV);
    const engine::Handle<LensDirt> lens(fx->lensDirt);
    LensDirt::PlayerPosition = [] { return Player::Me ? Player::Me->transform()->Position() : engine::Vec3(0.f); };
    // The handler is static and can outlive the overlay, so it holds a handle and checks it on
    // every call.
    LevelManager::LensDirtHandler = [lens](float intensity, float radius, const std::string& texture) {
        if (LensDirt* l = lens.Get()) l->SetSunIntensity(intensity, radius, DirtTexture(texture));
    };
    // The handler covers later changes; a level that is already present has its values applied
    // here.
    if (const LevelManager* lm = LevelManager::Me)
        fx->lensDirt->SetSunIntensity(lm->SunIntensity, lm->LensDirtRadius, DirtTexture(lm->LensDirtTex));

    engine::GameObject* camGo = cam->gameObject();
    FastMotionBlur* blur = camGo->GetComponent<FastMotionBlur>();
    if (!blur) blur = camGo->AddComponent<FastMotionBlur>();
    // The blur grows as the player pushes past cruise speed.
    blur->DistanceSource = [] {
        const Player* p = Player::Me;
        // No blur at or below cruise speed or when dead. A multiplier of 1.5 gives 0.3, and from
        // 1.75 on it stays at 0.45.
        return p && !p->IsDead ? std::clamp((p->UserSpeedMltplyr - 1.f) * 0.6f, 0.f, 0.45f) : 0.f;
    };
    SimpleColorCorrection* tint = camGo->GetComponent<SimpleColorCorrection>();
    if (!tint) tint = camGo->AddComponent<SimpleColorCorrection>();
    tint->ColorCorrection = TintOf(weather);
    // One frame-rate display serves the whole scene, so an existing one is left alone.
    if (!engine::GameObject::FindObjectOfType<FPSDisplay>()) {
        if (engine::Kernel().headless) engine::GameObject::Create("FPSDisplay")->AddComponent<FPSDisplay>();
        else FPSDisplay::Open();
    }
    return fx;
}
