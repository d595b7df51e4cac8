/*
 * Builds a level's scenery as child objects from one LevelData and then runs its weather, key
 * light and ground-height queries. OnCreate loads the data and passes it to Build, which stores it
 * in data_ before anything else is made, because towns and tiles take their ground heights from
 * it. Weather packs are built hidden. SetWeather later shows one and copies its values into this
 * object and the render world. LevelCinematicBegins picks the weather and poses the key light, and
 * LevelStrikeBegins undoes that pose, so they are called in that order.
 */
#include "flow/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/app/Services.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/world/LensFlareComponent.h"
#include "engine/world/LightComponent.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/RenderBridge.h"
#include "flow/StaticTerrain.h"
#include "flow/TerrainPictures.h"
#include "flow/WeatherPack.h"
#include "services/TarvikDebug.h"

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::QuatUtil;
using engine::Vec3;

LevelManager* LevelManager::Me = nullptr;
// The three hooks are static, so a function set once stays in force for later levels until it is
// replaced.
std::function<bool()> LevelManager::InStrike;
std::function<engine::Quat()> LevelManager::PlayerRotation;
std::function<void(float, float, const std::string&)> LevelManager::LensDirtHandler;

namespace {
// The property names form a contract with SetWeather, which reads the same four back out of the
// material to fill the world's sky values.
engine::MaterialPtr SkyMaterial(const WeatherPackData& p) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Skybox, std::string("Sky") + WeatherConditionName(p.Weather));
    m->SetColor("_SkyTop", p.SkyTop);
    m->SetColor("_SkyHorizon", p.SkyHorizon);
    m->SetColor("_SkyBottom", p.SkyBottom);
    m->SetFloat("_SunSize", p.SunSize);
    return m;
}

// Not clamped: t outside 0..1 extrapolates, so callers limit it first.
Color Lerp(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}
}  // namespace

// ---- ground height ----

float LevelManager::BiLinearIntrpl(float Eta1, float Eta2, float Eta3, float Eta4, float fx, float fy) {
    return Eta1 + (Eta2 - Eta1) * fx + (Eta3 - Eta1) * fy + (Eta4 - Eta3 - Eta2 + Eta1) * fx * fy;
}

float LevelManager::GridHeight(float x, float z) const { return ::GridHeight(data_, x, z); }

float LevelManager::TerrainY(const Vec3& pos) const {
    if (InStrike && !InStrike()) return 0.f;
    return GridHeight(pos.x, pos.z);
}

// ---- weather ----

WeatherPack* LevelManager::FindPack(WeatherCondition w) const {
    for (WeatherPack* p : WeatherPacks)
        if (p && p->Weather == w) return p;
    return nullptr;
}

bool LevelManager::SetWeather(WeatherCondition w) {
    WeatherPack* chosen = nullptr;
    for (WeatherPack* p : WeatherPacks) {
        if (!p) continue;
        // With duplicate packs for one weather the first in the list wins. The loop still runs to
        // the end so that the later ones are hidden too.
        const bool match = p->Weather == w && !chosen;
        if (match) chosen = p;
        p->gameObject()->SetActive(match);
    }
    if (!chosen) return false;
    const WeatherPack& p = *chosen;
    LightMltplyr = p.LightMltplyr;
    SunFlare = p.SunFlare;
    PlayerLight = p.PlayerLight;
    BeginPlayerLightIntensity = p.BeginPlayerLightIntensity;
    BeginPlayerLightLocalRot = p.BeginPlayerLightLocalRot;
    BuildingLights = p.BuildingLights;
    LensDirtTex = p.LensDirtTex;
    // SunIntensity carries the pack's lens-dirt intensity, not the light's. LevelCinematicBegins
    // hands it to LensDirtHandler as the first argument.
    SunIntensity = p.LensDirtIntensity;
    LensDirtRadius = p.LensDirtRadius;

    engine::RenderWorld& world = engine::RenderBridge::Get().World();
    if (p.skyMain) {
        world.sky.material = p.skyMain;
        world.sky.top = p.skyMain->GetColor("_SkyTop");
        world.sky.horizon = p.skyMain->GetColor("_SkyHorizon");
        world.sky.bottom = p.skyMain->GetColor("_SkyBottom");
        world.sky.sunSize = p.skyMain->GetFloat("_SunSize");
    }
    world.ambient = p.Ambient;
    world.fog.enabled = true;
    world.fog.mode = p.fogMode;
    world.fog.color = p.FogColor;
    if (p.fogMode == engine::FogMode::Linear) {
        world.fog.density = 0.005f;
        world.fog.start = p.FogDistance.x;
        world.fog.end = p.FogDistance.y;
    } else {
        // FogDistance changes meaning with the mode: for linear fog x and y are the start and end
        // distances, otherwise y is the density itself and x is ignored.
        world.fog.density = p.FogDistance.y;
    }
    // _Lights gets the raw value, while the window colour below clamps it to 0..1. BuildingLights
    // 0.5 gives a window colour halfway between dark and warm, (0.6, 0.52, 0.35). windows_ stays
    // null in a level without towns.
    for (const engine::MaterialPtr& m : MatBuildings)
        if (m) m->SetFloat("_Lights", BuildingLights);
    // The window bands glow with the building lights.
    if (windows_) windows_->SetMainColor(Lerp(Color(0.2f, 0.22f, 0.25f), Color(1.f, 0.82f, 0.45f), std::clamp(BuildingLights, 0.f, 1.f)));
    return true;
}

void LevelManager::LevelCinematicBegins(WeatherCondition weather) {
    // Must come before the light is posed: SetWeather replaces PlayerLight and the Begin values
    // used below. If Sunny is missing as well, those keep whatever they held before.
    if (!SetWeather(weather)) {
        TarvikDebug::LogWarning(std::string("Level ") + std::to_string(LevelNo) + ": no weather pack for " +
                                WeatherConditionName(weather) + ", using Sunny");
        SetWeather(WeatherCondition::Sunny);
    }
    cinematicPoseSet_ = false;
    if (PlayerLight) {  // no key light: nothing to pose, nothing to restore
        engine::Transform* t = PlayerLight->transform();
        // Saved before it is overwritten, since LevelStrikeBegins restores exactly these two
        // values.
        StrikePlayerLightIntensity = PlayerLight->intensity;
        StrikePlayerLightRot = t->Rotation();
        PlayerLight->intensity = BeginPlayerLightIntensity;
        const Quat player = PlayerRotation ? PlayerRotation() : QuatUtil::Identity();
        // The local rotation is applied within the aircraft's frame, so the light keeps its angle
        // to the aircraft whichever way that points. A zero local rotation gives the light the
        // aircraft's own rotation.
        t->SetRotation(player * QuatUtil::Euler(BeginPlayerLightLocalRot));
        cinematicPoseSet_ = true;
    }
    if (LensDirtHandler) LensDirtHandler(SunIntensity, LensDirtRadius, LensDirtTex);
}

void LevelManager::LevelStrikeBegins() {
    // Without a saved pose there is nothing to restore, and a second call does nothing, so later
    // changes to the light survive. The pose goes back to the current PlayerLight, so the weather
    // must stay the same between the two calls.
    if (!cinematicPoseSet_ || !PlayerLight) return;
    PlayerLight->intensity = StrikePlayerLightIntensity;
    PlayerLight->transform()->SetRotation(StrikePlayerLightRot);
    cinematicPoseSet_ = false;
}

// ---- terrain pictures ----

void LevelManager::SetTerrainTexture(StaticTerrain* terrain, engine::TexturePtr texture) {
    if (!terrain || !texture) return;
    if (!terrain->MatTerrain) terrain->MatTerrain = engine::Materials::Lit(Color(1, 1, 1), "Terrain");
    terrain->MatTerrain->SetMainTexture(std::move(texture));
}

int LevelManager::ApplyTerrainPictures(const engine::IStorage& storage) {
    if (LevelNo < TerrainPictures::kFirstLevel) return 0;
    int applied = 0;
    // The index picks both the picture and the tile, so it relies on BuildTiles' order: 0 and 1
    // are the row at low z, 2 and 3 the row at high z, each from low x to high x. A picture that
    // fails to load leaves its tile as it was and isn't counted.
    for (int i = 0; i < static_cast<int>(MainTerrains.size()) && i < 4; ++i) {
        engine::TexturePtr tex = TerrainPictures::Load(storage, LevelNo, i);
        if (!tex) continue;
        SetTerrainTexture(MainTerrains[i], tex);
        ++applied;
    }
    return applied;
}

// ---- building the level ----

void LevelManager::OnCreate() {
    Me = this;
    // A level already built by a direct call to Build is kept and no file is read. With LevelFile
    // empty, LevelNo 3 loads "Level3".
    if (!built_) Build(LoadLevel(LevelFile.empty() ? "Level" + std::to_string(LevelNo) : LevelFile));
    // Has to follow the build, because the pictures go on the tiles in MainTerrains.
    if (engine::Kernel().storage) ApplyTerrainPictures(*engine::Kernel().storage);
}

void LevelManager::OnDestroy() {
    // Clears Me only if it still points here, so destroying an old manager can't unset a newer
    // one.
    if (Me == this) Me = nullptr;
}

void LevelManager::Build(const LevelData& data) {
    // Builds once; a repeat would add a second set of objects and packs.
    if (built_) return;
    built_ = true;
    data_ = data;
    // A number in the data overrides the scene's; 0 or less keeps the scene's own.
    if (data.LevelNo > 0) LevelNo = data.LevelNo;
    BuildTiles();
    BuildSea();
    BuildTowns();
    BuildIslands();
    BuildWeatherPacks();
}

void LevelManager::BuildTiles() {
    if (data_.Heights.empty()) return;
    GameObject* root = Child(gameObject(), "Terrain");
    // The tiles split the terrain two by two. With a real size of 5000 by 5000, tile 3 (row 1,
    // column 1) starts 2500 along both x and z from MinTerrainPos.
    const Vec3 tileSize = data_.TotTerrainRealSize * 0.5f;
    for (int t = 0; t < 4; ++t) {
        const int row = t / 2, col = t % 2;
        GameObject* go = Child(root, "Tile" + std::to_string(row) + "x" + std::to_string(col));
        go->transform()->SetPosition(data_.MinTerrainPos + Vec3(tileSize.x * col, 0.f, tileSize.z * row));
        auto* tile = go->AddComponent<StaticTerrain>();
        tile->xSize = tile->zSize = data_.TileCells;
        tile->BuildMesh(*this, row, col);
        MainTerrains.push_back(tile);
    }
}

void LevelManager::BuildSea() {
    if (!data_.Sea) return;
    GameObject* go = Child(gameObject(), "Sea");
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetMesh(engine::MeshBuilder::Plane(40000.f, 40000.f, 16));
    auto sea = engine::Materials::Lit(Color(0.1f, 0.27f, 0.42f), "Sea");
    sea->SetFloat("_Shininess", 90.f);
    sea->SetFloat("_SpecStrength", 0.7f);
    r->SetSharedMaterial(sea);
}

void LevelManager::BuildTowns() {
    if (data_.Towns.empty()) return;
    auto walls = engine::Materials::Lit(Color(0.72f, 0.69f, 0.64f), "Buildings");
    walls->SetFloat("_SpecStrength", 0.05f);
    windows_ = engine::Materials::Unlit(Color(0.2f, 0.22f, 0.25f), "BuildingWindows");
    // SetWeather reaches the building materials through this list, and all towns share these two,
    // so one change lights every town.
    MatBuildings = {walls, windows_};
    engine::MeshPtr box = engine::MeshBuilder::Box();
    GameObject* root = Child(gameObject(), "Towns");
    int n = 0;
    for (const TownData& town : data_.Towns) {
        // Seeding from the town gives the same layout on each load. Every building takes its
        // random numbers in a fixed order, so adding, removing or moving a draw reshapes the
        // buildings after it.
        std::mt19937 rng(town.seed);
        std::uniform_real_distribution<float> u(0.f, 1.f);
        // All of a town's buildings are merged into two meshes, walls and window bands, so a town
        // needs two renderers whatever its count.
        auto body = std::make_shared<engine::Mesh>(), glow = std::make_shared<engine::Mesh>();
        for (int b = 0; b < town.count; ++b) {
            const float x = (u(rng) - 0.5f) * 160.f, z = (u(rng) - 0.5f) * 160.f;
            // Multiplying two random numbers favours low buildings: heights run from 8 to 38, but
            // two draws of 0.5 give 15.5.
            const float w = 10.f + 14.f * u(rng), d = 10.f + 14.f * u(rng), h = 8.f + 30.f * u(rng) * u(rng);
            const float ground = GridHeight(town.position.x + x, town.position.z + z);
            const float base = ground - town.position.y - 2.f;  // sunk a little into slopes
            // Coordinates are relative to the town's position. The box is 2 taller than h and
            // starts 2 below ground, so its top is still h above ground. With h = 18 and ground
            // level with the town, it spans -2 to 18, centred at 8.
            engine::Mat4 m = glm::translate(engine::Mat4(1.f), Vec3(x, base + (h + 2.f) * 0.5f, z));
            body->Append(*box, glm::scale(m, Vec3(w, h + 2.f, d)));
            // Gives two bands, at 0.35 and 0.65 of the height: 7 and 13 above ground for h = 20.
            // They stick out 0.1 on each side, or the walls would cover them.
            for (float band = 0.35f; band < 0.95f; band += 0.3f) {
                engine::Mat4 g = glm::translate(engine::Mat4(1.f), Vec3(x, base + 2.f + h * band, z));
                glow->Append(*box, glm::scale(g, Vec3(w + 0.2f, 1.2f, d + 0.2f)));
            }
        }
        body->Touch();
        glow->Touch();
        GameObject* go = Child(root, "Town" + std::to_string(n++));
        go->transform()->SetPosition(town.position);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetMesh(body);
        r->SetSharedMaterial(walls);
        GameObject* lights = Child(go, "objNight");
        auto* lr = lights->AddComponent<engine::MeshRenderer>();
        lr->SetMesh(glow);
        lr->SetSharedMaterial(windows_);
    }
}

void LevelManager::BuildIslands() {
    if (data_.Islands.empty()) return;
    GameObject* root = Child(gameObject(), "Islands");
    auto mat = engine::Materials::Lit(Color(1, 1, 1), "Island");
    mat->SetFloat("_SpecStrength", 0.02f);
    int n = 0;
    for (const IslandData& is : data_.Islands) {
        const int cells = 24;
        // The grid reaches 1.2 radii either side of the centre, so a cell is a tenth of the
        // radius.
        const float cell = is.radius * 2.4f / cells;
        std::vector<float> h((cells + 1) * (cells + 1));
        for (int r = 0; r <= cells; ++r)
            for (int c = 0; c <= cells; ++c) {
                const float dx = c * cell - is.radius * 1.2f, dz = r * cell - is.radius * 1.2f;
                const float d2 = (dx * dx + dz * dz) / (is.radius * is.radius);
                // A bell-shaped hill lowered by 6, with a small ripple. The centre comes out at
                // exactly height, as the ripple is 0 there. For height 10 the middle of an edge is
                // about 16 * 0.1 - 6 = -4.4 before the ripple, below the sea plane.
                h[r * (cells + 1) + c] = (is.height + 6.f) * std::exp(-d2 * 1.6f) - 6.f + 1.5f * std::sin(dx * 0.05f) * std::cos(dz * 0.07f);
            }
        engine::MeshPtr mesh = engine::MeshBuilder::Terrain(h, cells + 1, cells + 1, cell);
        mesh->colors.resize(mesh->positions.size());
        for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
            const float y = mesh->positions[i].y;
            // For height 10 this is sand below 2, grass from 2 to 6 and forest from 6 up.
            mesh->colors[i] = y < 2.f ? data_.Palette.sand : y < is.height * 0.6f ? data_.Palette.grass : data_.Palette.forest;
        }
        mesh->Touch();
        GameObject* go = Child(root, "Island" + std::to_string(n++));
        // The mesh starts at its corner, so it is shifted back by 1.2 radii to centre the island
        // on x, z.
        go->transform()->SetPosition(Vec3(is.x - is.radius * 1.2f, 0.f, is.z - is.radius * 1.2f));
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetMesh(mesh);
        r->SetSharedMaterial(mat);
    }
}

void LevelManager::BuildWeatherPacks() {
    GameObject* root = Child(gameObject(), "Weather");
    for (const WeatherPackData& d : data_.WeatherPacks) {
        GameObject* go = Child(root, WeatherConditionName(d.Weather));
        go->SetActive(false);  // SetWeather shows one
        auto* p = go->AddComponent<WeatherPack>();
        p->Weather = d.Weather;
        p->LightMltplyr = d.LightMltplyr;
        p->BeginPlayerLightIntensity = d.BeginPlayerLightIntensity;
        p->BeginPlayerLightLocalRot = d.BeginPlayerLightLocalRot;
        p->LensDirtTex = d.LensDirtTex;
        p->LensDirtIntensity = d.LensDirtIntensity;
        p->LensDirtRadius = d.LensDirtRadius;
        p->BuildingLights = d.BuildingLights;
        p->skyMain = SkyMaterial(d);
        p->fogMode = d.LinearFog ? engine::FogMode::Linear : engine::FogMode::ExponentialSquared;
        p->FogColor = d.FogColor;
        p->FogDistance = d.FogDistance;
        p->Ambient = d.Ambient;

        GameObject* light = Child(go, "PlayerLight");
        light->transform()->SetRotation(QuatUtil::Euler(d.LightRotation));
        p->PlayerLight = light->AddComponent<engine::LightComponent>();
        // This intensity and the rotation above are the flight pose that LevelCinematicBegins
        // saves.
        p->PlayerLight->intensity = d.LightIntensity;
        p->PlayerLight->color = d.LightColor;
        if (d.HasSunFlare) {
            GameObject* flare = Child(go, "SunFlare");
            // Same rotation as the key light, so the flare appears where the light comes from.
            flare->transform()->SetRotation(QuatUtil::Euler(d.LightRotation));
            p->SunFlare = flare->AddComponent<engine::LensFlareComponent>();
            p->SunFlare->directional = true;
            p->SunFlare->brightness = d.SunFlareBrightness;
            p->SunFlare->color = d.SunFlareColor;
        }
        if (d.RainRate > 0.f) {
            GameObject* rain = Child(go, "Rain");
            rain->transform()->SetLocalRotation(QuatUtil::Euler(90.f, 0.f, 0.f));  // falling: +z points down
            // Kept inactive while the emitter is filled in. Activating it afterwards sets only its
            // own flag; the pack above it stays hidden until chosen.
            rain->SetActive(false);
            auto* e = rain->AddComponent<engine::ParticleEmitter>();
            e->rate = d.RainRate;
            e->lifetime = 0.6f;
            // At speed 40 for 0.6 seconds a drop travels 24. LateUpdate holds the emitter 12 above
            // the eye, so the rain passes from 12 above to about 12 below.
            e->speed = 40.f;
            e->size = 0.3f;
            e->endSizeScale = 1.f;
            e->color = Color(0.8f, 0.85f, 0.95f, 0.9f);
            e->coneAngle = 4.f;
            e->shapeRadius = d.RainRadius;
            e->worldSpace = true;
            // With a lifetime of 0.6 the cap is reached at a rate of 2500; a higher RainRate adds
            // no more drops.
            e->maxParticles = 1500;
            rain->SetActive(true);
            followView_.push_back(rain);
        }
        WeatherPacks.push_back(p);
    }
}

void LevelManager::LateUpdate() {
    if (followView_.empty()) return;
    auto cams = engine::RenderBridge::Get().World().CamerasByDepth();
    if (cams.empty()) return;
    const Vec3 eye = cams.back()->position;
    // Uses the last camera in depth order. Rain of hidden packs is skipped, and the rest is moved
    // ahead along the view so that drops fall in front of the camera.
    for (GameObject* go : followView_)
        if (go->ActiveInHierarchy()) go->transform()->SetPosition(eye + Vec3(0.f, 12.f, 0.f) + cams.back()->Forward() * 10.f);
}
