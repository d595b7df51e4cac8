/*
 * Moves a separate camera between the player's view and a chosen vantage point while the game runs
 * slowed. StartEffect finds or creates the manager and hands over to Begin, which picks the
 * vantage point and curves and switches the player's cameras off; Update then blends position,
 * view angle and time scale until Finish undoes it. The camera object's active flag tells Update
 * whether a shot is running. Time scale and physics step are global, so a way out that skipped
 * restoring them would leave the game slowed.
 */
#include "missions/LastKillManager.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FlightCamera.h"
#include "aircraft/Player.h"
#include "aircraft/SpecialEffectSample.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/world/CameraComponent.h"
#include "forces/Instrument.h"
#include "services/TarvikDebug.h"

using engine::Curve;
using engine::Keyframe;
using engine::QuatUtil;
using engine::Vec3;
using engine::VecUtil;

LastKillManager* LastKillManager::Me = nullptr;
bool LastKillManager::IsShowing = false;

namespace {
const char* EffectName(LastKillManager::Effect e) {
    switch (e) {
        case LastKillManager::Effect::BackOfPlane: return "BackOfPlane";
        case LastKillManager::Effect::FrontPos: return "FrontPos";
        case LastKillManager::Effect::EnemyPlayer: return "EnemyPlayer";
        case LastKillManager::Effect::RotateAroundEnemy: return "RotateAroundEnemy";
    }
    return "BackOfPlane";
}

Curve Keys(std::vector<Keyframe> keys) { return Curve(std::move(keys)); }

// Null only without a player; the player's own transform stands in while there is no fighter
// camera.
const engine::Transform* FighterView() {
    const Player* p = Player::Me;
    if (!p) return nullptr;
    if (p->FighterCamera) return p->FighterCamera->transform();
    return p->transform();
}

float FighterFOV() {
    const Player* p = Player::Me;
    return p && p->FighterCamera ? p->FighterCamera->fieldOfView : 60.f;
}
}  // namespace

LastKillManager::LastKillManager() {
    // Into slow motion at once, held, and back to speed before the end.
    TimeScaleAnimation = Keys({{0, 1}, {0.08f, 0.15f}, {0.7f, 0.2f}, {1, 1}});
    // Blend weight from the player's view (0) to the vantage point (1): in a 3 s shot the camera
    // arrives at 0.36 s and starts back at 2.64 s, so neither end jumps.
    curvLerp = Keys({{0, 0}, {0.12f, 1}, {0.88f, 1}, {1, 0}});
    CameraFOVAnimations = {Keys({{0, 1}, {0.5f, 0.6f}, {1, 1}}), Keys({{0, 1}, {0.5f, 0.8f}, {1, 1}}),
                           Keys({{0, 1}, {0.4f, 1.2f}, {1, 1}})};
    CameraXAngleAnimations = {Keys({{0, 0}, {0.5f, 1}, {1, 0}}), Keys({{0, 0}, {0.3f, -1}, {0.7f, 1}, {1, 0}})};
    CameraYAngleAnimations = {Keys({{0, 0}, {0.5f, -1}, {1, 0}}), Keys({{0, 0}, {0.5f, 0.5f}, {1, 0}})};
}

void LastKillManager::OnCreate() {
    Me = this;
    AnimationEndTime = -1;
    InitFixedDeltaTime = 0.02f;
    IsShowing = false;
    // Flares and explosions burn brighter on the kill camera's slowed close-up.
    SpecialEffectSample::KillCameraShowing = [] { return LastKillManager::IsShowing; };
}

void LastKillManager::OnDestroy() {
    // Cameras and time scale must come back even when the manager goes away in the middle of a
    // shot.
    if (camera_) Finish();
    // A newer manager may have taken over Me and the hook, so only the current one clears them.
    if (Me == this) {
        Me = nullptr;
        SpecialEffectSample::KillCameraShowing = nullptr;
    }
}

void LastKillManager::OnDisable() {
    engine::Time::SetScale(1);
    engine::Time::SetFixedDelta(InitFixedDeltaTime);
    IsShowing = false;
}

// The dot product compares headings: 1 is parallel, 0.85 about 32 degrees apart. A draw of 0 with
// the target 50 away and a dot of 0.9 becomes RotateAroundEnemy; a draw of 2 with -0.9 becomes
// FrontPos. Draws outside 0..3 are clamped.
LastKillManager::Effect LastKillManager::ChooseEffect(int pick, float d, float distance) {
    Effect e = static_cast<Effect>(std::clamp(pick, 0, 3));
    if (e == Effect::BackOfPlane && (distance > 60 || d > 0.85f)) e = Effect::RotateAroundEnemy;
    if (e == Effect::EnemyPlayer && d < -0.85f) e = Effect::FrontPos;
    return e;
}

void LastKillManager::StartEffect(Instrument* goalBody) {
    if (!goalBody || !Player::Me) {
        TarvikDebug::LogWarning("Kill camera: nothing to film");
        return;
    }
    if (!Me) engine::GameObject::Create("LastKillManager")->AddComponent<LastKillManager>();
    if (Me) Me->Begin(goalBody);
}

void LastKillManager::PlayerCameras(bool on) {
    const Player* p = Player::Me;
    if (!p) return;
    // Only the output is switched; the fighter camera's position and field of view are still read
    // as the start and end of the blend.
    for (FlightCamera* c : {p->PlayerCamera, p->FighterCamera})
        if (c && c->Output) c->Output->SetEnabled(on);
}

void LastKillManager::Begin(Instrument* goalBody) {
    engine::Random& rng = engine::SharedRandom();
    const engine::Transform* me = Player::Me->transform();
    const engine::Transform* target = goalBody->transform();
    const float d = glm::dot(me->Forward(), target->Forward());
    IsShowing = true;
    MyEffect = ChooseEffect(rng.Range(0, 4), d, VecUtil::Magnitude(target->Position() - me->Position()));
    TarvikDebug::Log(std::string(EffectName(MyEffect)) + " " + std::to_string(d));
    goal_ = engine::Handle<Instrument>(goalBody);
    AnimationEndTime = engine::Time::UnscaledTime() + AnimationDuration;
    const engine::Transform* view = FighterView();
    const Vec3 from = view ? view->Position() : me->Position();
    switch (MyEffect) {
        case Effect::FrontPos: {
            const float ux = rng.Range(-1.f, 1.f), uy = rng.Range(-1.f, 1.f), uz = rng.Range(-1.f, 1.f);
            // Three seconds of flight ahead of the target: at speed 100 the camera waits 300 units
            // in front, off by up to 0.5 on each axis. Update leaves this point alone, so the
            // target flies toward a fixed camera.
            DesCamPos = target->Position() + target->Forward() * (goalBody->Speed * 3) + 0.5f * Vec3(ux, uy, uz);
            break;
        }
        case Effect::EnemyPlayer:
            DesCamPos = target->Position() +
                        30.f * VecUtil::Normalize(target->Position() - (me->Position() - 50.f * me->Forward()));
            break;
        default: DesCamPos = from;
    }
    DesCamRot = QuatUtil::LookRotation(target->Position() - DesCamPos);
    const int fovs = static_cast<int>(CameraFOVAnimations.size());
    const int xs = static_cast<int>(CameraXAngleAnimations.size());
    const int ys = static_cast<int>(CameraYAngleAnimations.size());
    FOVIdx = fovs > 0 ? rng.Range(0, fovs) : -1;
    XAngleIdx = xs > 0 ? rng.Range(0, xs) : -1;
    YAngleIdx = ys > 0 ? rng.Range(0, ys) : -1;
    if (!camera_) {
        camera_ = engine::GameObject::Create("LastKillCamera");
        output_ = camera_->AddComponent<engine::CameraComponent>();
        output_->farClip = 20000.f;
        output_->depth = 5;
    }
    camera_->transform()->SetPosition(from);
    camera_->transform()->SetRotation(view ? view->Rotation() : me->Rotation());
    output_->fieldOfView = FighterFOV();
    camera_->SetActive(true);
    PlayerCameras(false);
}

void LastKillManager::Finish() {
    IsShowing = false;
    if (camera_) camera_->SetActive(false);
    PlayerCameras(true);
    engine::Time::SetScale(1);
    engine::Time::SetFixedDelta(InitFixedDeltaTime);
}

void LastKillManager::Update() {
    if (!camera_ || !camera_->ActiveSelf()) return;
    const double now = engine::Time::UnscaledTime();
    const Instrument* target = goal_.Get();
    // The handle yields null once the target is gone, which ends the shot early.
    if (now >= AnimationEndTime || !target || !Player::Me) {
        Finish();
        return;
    }
    // Share of the shot done, in real time: 1.5 s left of 3 gives 0.5.
    const float t = std::clamp(1.f - static_cast<float>((AnimationEndTime - now) / AnimationDuration), 0.f, 1.f);
    const float scale = std::clamp(TimeScaleAnimation.Evaluate(t), MinTimeScale, 1.f);
    engine::Time::SetScale(scale);
    // The physics step shrinks with the time scale, so physics keeps its rate in real time: at
    // scale 0.15 the step is 0.003 s.
    engine::Time::SetFixedDelta(InitFixedDeltaTime * scale);
    const engine::Transform* tt = target->transform();
    const engine::Transform* me = Player::Me->transform();
    const engine::Transform* view = FighterView();
    const Vec3 viewPos = view ? view->Position() : me->Position();
    switch (MyEffect) {
        case Effect::RotateAroundEnemy:
            // The angle runs from 0 to 3 radians, not quite half a turn, on a circle of radius 20
            // lifted by 5.
            DesCamPos = tt->Position() + Vec3(20 * std::sin(3 * t), 0, 20 * std::cos(3 * t)) + 5.f * VecUtil::Up;
            break;
        case Effect::EnemyPlayer:
            // On the line from a point 20 behind the player through the target, and 20 past it:
            // with the target 100 straight ahead, the camera sits at 120.
            DesCamPos = tt->Position() +
                        20.f * VecUtil::Normalize(tt->Position() - (me->Position() - 20.f * me->Forward()));
            break;
        case Effect::BackOfPlane: DesCamPos = viewPos; break;
        case Effect::FrontPos: break;
    }
    const float fov = FighterFOV();
    DesFOV = fov * (FOVIdx >= 0 ? CameraFOVAnimations[static_cast<std::size_t>(FOVIdx)].Evaluate(t) : 1.f);
    engine::Transform* cam = camera_->transform();
    DesCamRot = QuatUtil::LookRotation(tt->Position() - cam->Position());
    const float b = std::clamp(curvLerp.Evaluate(t), 0.f, 1.f);
    cam->SetPosition(viewPos + b * (DesCamPos - viewPos));
    cam->SetRotation(DesCamRot);
    output_->fieldOfView = fov + b * (DesFOV - fov);
    const float x = XAngleIdx >= 0 ? CameraXAngleAnimations[static_cast<std::size_t>(XAngleIdx)].Evaluate(t) : 0.f;
    const float y = YAngleIdx >= 0 ? CameraYAngleAnimations[static_cast<std::size_t>(YAngleIdx)].Evaluate(t) : 0.f;
    // SetRotation has just replaced the whole rotation, so the sway doesn't add up from frame to
    // frame.
    cam->Rotate(Vec3(x * MaxAngle, y * MaxAngle, 0), engine::Space::Self);
}
