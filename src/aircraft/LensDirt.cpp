/*
 * Keeps a dirt overlay in front of a flight camera and tells its material where the sun and one
 * explosion appear on screen. Build creates the quad and sets the fields that OnCreate needs to
 * size it. From then on LateUpdate reshapes it after a screen change, slides it for the current
 * field of view, and lets Feed project the light sources into viewport coordinates. Explosions
 * arrive through Offer and sun settings through SetSunIntensity; both leave their result in state
 * that later frames draw from.
 */
#include "aircraft/LensDirt.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FlightCamera.h"
#include "aircraft/SpecialEffectSample.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/world/LensFlareComponent.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/RenderBridge.h"
#include "flow/LevelManager.h"
#include "services/TarvikDebug.h"

std::function<FlightCamera*()> LensDirt::KillCamera;
std::function<engine::Vec3()> LensDirt::PlayerPosition;

namespace {
// The material's property ids, looked up once.
struct LensIds {
    int sunPos = engine::Shader::PropertyToID("_SunPos");
    int mainTex = engine::Shader::PropertyToID("_MainTex");
    int sunIntensity = engine::Shader::PropertyToID("_SunIntensity");
    int sunRadius = engine::Shader::PropertyToID("_SunRadius");
    int explosionPos = engine::Shader::PropertyToID("_ExplosionPos");
    int explosionRadius = engine::Shader::PropertyToID("_ExplosionRadius");
    int explosionIntensity = engine::Shader::PropertyToID("_ExplosionIntensity");
};
// The static inside the function puts the lookups off until the first call, so PropertyToID does
// not run during program start-up.
const LensIds& Ids() {
    static const LensIds ids;
    return ids;
}
// The overlay never comes nearer than this, so the near plane cannot cut it.
constexpr float kNearest = 0.35f;
// Height of the overlay relative to what the camera sees at InitCamFOV. With Build's 0.5 distance
// and 0.12 dolly, a 60 degree start gives a height of 0.92. Widening to 90 degrees brings the
// overlay to 0.44, where the view is 0.88 high, so the edges stay outside.
constexpr float kOverscan = 1.6f;

// Copies the pose and zoom of a flight camera into an engine camera, which gives Feed a
// WorldToViewportPoint for that view.
engine::Camera ViewOf(const FlightCamera& fc, int w, int h) {
    engine::Camera c;
    c.position = fc.transform()->Position();
    c.rotation = fc.transform()->Rotation();
    c.fieldOfView = fc.fieldOfView;
    c.SetScreenSize(w, h);
    return c;
}
}  // namespace

void LensDirt::OnCreate() {
    if (!View) View = gameObject()->GetComponentInParent<FlightCamera>();
    if (InitCamFOV <= 0 && View) InitCamFOV = View->fieldOfView;
    // The position set before activation is the rest position. Dolly always offsets from InitPos,
    // so its moves do not add up over frames.
    InitPos = transform()->LocalPosition();
    ZPos = InitPos;
    if (InitScale.x <= 0 || InitScale.y <= 0) {
        // Covers the view of a camera at InitCamFOV on the reference screen, with a margin so
        // that neither the dolly nor a wider view shows its edges.
        const float fov = InitCamFOV > 0 ? InitCamFOV : 60.f;
        // Visible height at distance z is 2 * z * tan(fov / 2). For z = 0.5 and 60 degrees that is
        // 0.577, and the margin makes it 0.924; at 1280 by 720 the width becomes 1.642.
        const float h = kOverscan * 2.f * std::max(InitPos.z, kNearest) * std::tan(engine::Mathf::Deg2Rad * fov * 0.5f);
        InitScale = engine::Vec3(h * InitScreenSize.x / std::max(InitScreenSize.y, 1.f), h, 1.f);
    }
    const engine::RenderWorld& w = engine::RenderBridge::Get().World();
    Rescale(w.ScreenWidth(), w.ScreenHeight());
}

void LensDirt::Rescale(int width, int height) {
    // A window can report a zero size, for example while minimised; one pixel keeps the divisions
    // below finite.
    width = std::max(width, 1);
    height = std::max(height, 1);
    ScreenW = width;
    ScreenH = height;
    const float ref = InitScreenSize.y > 0 ? InitScreenSize.x / InitScreenSize.y : 16.f / 9.f;
    LocalScale = InitScale;
    // Only the width follows the screen, since the field of view fixes the visible height. A 1024
    // by 768 window against 1280 by 720 gives 1.333 / 1.778 = 0.75 of the initial width.
    LocalScale.x *= (static_cast<float>(width) / static_cast<float>(height)) / ref;
    transform()->SetLocalScale(LocalScale);
    if (matLens) {
        matLens->SetFloat("_Aspect", static_cast<float>(width) / static_cast<float>(height));
        matLens->SetVector("_ScreenPx", engine::Vec4(static_cast<float>(width), static_cast<float>(height), 0, 0));
    }
}

bool LensDirt::Dolly(float f) {
    // Both fields of view divide; a camera without a usable one leaves the overlay where it is.
    if (!(f > 0) || !(InitCamFOV > 0)) return false;
    // The larger angle over the smaller makes this zero or negative for a positive DollyEffet, and
    // s then picks the direction. With 0.12, a start of 60 and a rest distance of 0.5, zooming to
    // 30 gives -0.12 and moves the overlay out to 0.62; widening to 90 gives -0.06 and brings it
    // in to 0.44.
    ZPos.z = DollyEffet * (1 - std::max(f, InitCamFOV) / std::min(f, InitCamFOV));
    const float s = f > InitCamFOV ? 1.f : -1.f;
    // Only z moves: the overlay slides along the view axis and stays centred.
    transform()->SetLocalPosition(engine::Vec3(InitPos.x, InitPos.y, std::max(InitPos.z + s * ZPos.z, kNearest)));
    return true;
}

bool LensDirt::Offer(SpecialEffectSample* explosion, double now) {
    if (!explosion) return false;
    const SpecialEffectSample* current = effExplosion.Get();
    // A lit explosion keeps its place through exactly one second; after that, or once it is
    // disabled, the next offer replaces it whatever its brightness.
    if (current && current->IsActiveAndEnabled() && now - current->StartTime <= 1.0) return false;
    effExplosion = explosion;
    return true;
}

void LensDirt::SetSunIntensity(float intensity, float radius, engine::TexturePtr mainTex) {
    if (!matLens) return;
    // A null texture keeps the picture already on the material while the two numbers below still
    // change.
    if (mainTex) matLens->SetTexture(Ids().mainTex, std::move(mainTex));
    matLens->SetFloat(Ids().sunIntensity, intensity);
    matLens->SetFloat(Ids().sunRadius, radius);
}

void LensDirt::LateUpdate() {
    const engine::RenderWorld& w = engine::RenderBridge::Get().World();
    if (w.ScreenWidth() != ScreenW || w.ScreenHeight() != ScreenH) Rescale(w.ScreenWidth(), w.ScreenHeight());
    const LevelManager* level = LevelManager::Me;
    // Feed dereferences the level and its SunFlare without a check of its own, so this test has to
    // stay ahead of it.
    if (!level || !level->SunFlare) return;
    // The kill camera counts only when the overlay is set to follow it and a source is installed.
    // If that source returns null, the frame is skipped instead of falling back to View.
    FlightCamera* cam = LastKillLens && KillCamera ? KillCamera() : View;
    if (!cam) return;
    ViewUsable = Dolly(cam->fieldOfView);
    if (ViewUsable) Feed(*cam);
}

void LensDirt::Feed(const FlightCamera& fc) {
    if (!matLens) return;
    const engine::Camera cam = ViewOf(fc, ScreenW, ScreenH);
    // The sun: a far point against its flare's direction.
    const engine::Vec3 sunDir = LevelManager::Me->SunFlare->transform()->Forward();
    const engine::Vec3 sun = cam.WorldToViewportPoint(cam.position - sunDir * 10000.f);
    // A point behind the camera can still project to plausible x and y, so the sign of z decides.
    // The position (-1, -1) lies outside the 0 to 1 viewport.
    SunPos = sun.z > 0 ? engine::Vec3(sun.x, sun.y, SunPos.z) : engine::Vec3(-1, -1, SunPos.z);
    matLens->SetVector(Ids().sunPos, engine::Vec4(SunPos.x, SunPos.y, SunPos.z, 0));
    const SpecialEffectSample* exp = effExplosion.Get();
    if (exp && exp->IsActiveAndEnabled()) {
        const engine::Vec3 at = exp->transform()->Position();
        const engine::Vec3 vp = cam.WorldToViewportPoint(at);
        if (vp.z > 0) {
            ExpPos = engine::Vec3(vp.x, vp.y, 0);
            // Distance is measured from the player even when the view is the kill camera's; the
            // camera's position stands in when no source is set.
            const engine::Vec3 player = PlayerPosition ? PlayerPosition() : cam.position;
            const float dist = std::max(engine::VecUtil::Distance(player, at), 1e-3f);
            // Nearer explosions are stronger and tighter. At 30 units k is 1 and the radius 10; at
            // 300 units k is 0.1 and the radius 100; at 20 units k is 1.5 and the radius is held
            // at 10.
            const float k = std::clamp(30.f / dist, 0.1f, 1.5f);
            matLens->SetVector(Ids().explosionPos, engine::Vec4(ExpPos.x, ExpPos.y, 0, 0));
            matLens->SetFloat(Ids().explosionRadius, std::clamp(10.f / k, 10.f, 500.f));
            matLens->SetFloat(Ids().explosionIntensity, k * exp->LightIntensity);
            return;
        }
    }
    // Reached with no active explosion or with one behind the camera. Zero intensity puts the glow
    // out, so the old position may stay in the material.
    matLens->SetFloat(Ids().explosionIntensity, 0.f);
}

LensDirt* LensDirt::Build(FlightCamera* camera, int layer, float initFov) {
    if (!camera) return nullptr;
    engine::GameObject* go = engine::GameObject::Create("LensDirt");
    go->SetLayer(layer);
    go->transform()->SetParent(camera->transform(), false);
    go->transform()->SetLocalPosition(engine::Vec3(0, 0, 0.5f));
    auto mat = std::make_shared<engine::Material>("LensDirt", "LensDirt");
    mat->blend = engine::BlendMode::Additive;
    mat->zWrite = false;
    mat->twoSided = true;
    mat->renderQueue = 4000;  // over every other transparent thing of its camera
    mat->SetFloat(Ids().sunIntensity, 0.f);
    mat->SetFloat(Ids().sunRadius, 1.f);
    mat->SetFloat(Ids().explosionIntensity, 0.f);
    // Parks the sun outside the viewport until the first Feed supplies a real position.
    mat->SetVector(Ids().sunPos, engine::Vec4(-1, -1, 0, 0));
    auto* r = go->AddComponent<engine::MeshRenderer>();
    static const engine::MeshPtr quad = engine::MeshBuilder::Quad(1.f);
    r->SetMesh(quad);
    r->SetSharedMaterial(mat);
    r->layer = layer;
    go->SetActive(false);  // the fields below first, then OnCreate
    auto* lens = go->AddComponent<LensDirt>();
    lens->View = camera;
    lens->matLens = mat;
    lens->DollyEffet = 0.12f;
    lens->InitCamFOV = initFov;
    go->SetActive(true);
    return lens;
}
