#pragma once
// The kill camera: when the last enemy fighter of a mission falls, a camera of
// its own takes over from the player's for AnimationDuration seconds of real
// time, slows the game along a curve and films the falling aircraft from one
// of four vantage points, with a curve-driven field of view and a small sway.
// It runs on unscaled frame time (the game itself is slowed), keeps the time
// scale above MinTimeScale, and at its end gives back time scale 1, the
// physics step and the player's cameras.
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class Instrument;
class FlightCamera;
namespace engine {
class CameraComponent;
class GameObject;
}  // namespace engine

class LastKillManager : public engine::Behaviour {
public:
    enum class Effect { BackOfPlane = 0, FrontPos = 1, EnemyPlayer = 2, RotateAroundEnemy = 3 };
    static LastKillManager* Me;
    static bool IsShowing;

    engine::Curve curvLerp, TimeScaleAnimation;
    std::vector<engine::Curve> CameraFOVAnimations, CameraXAngleAnimations, CameraYAngleAnimations;
    float MaxAngle = 5;
    float AnimationDuration = 3;
    float MinTimeScale = 0.05f;
    double AnimationEndTime = -1;
    float InitFixedDeltaTime = 0.02f;
    engine::Vec3 DesCamPos{0.f};
    engine::Quat DesCamRot{1, 0, 0, 0};
    float DesFOV = 60;
    Effect MyEffect = Effect::BackOfPlane;
    int FOVIdx = 0, XAngleIdx = 0, YAngleIdx = 0;

    LastKillManager();
    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;

    // Films `goalBody` (a second call while showing restarts on the new one);
    // creates the manager when the scene has none.
    static void StartEffect(Instrument* goalBody);
    // The vantage point chosen for a draw `pick` (0..3) with the player's and
    // the target's forward directions and their distance: a close view from
    // the player's own camera needs the target near and not straight ahead,
    // a view from beyond the target not a head-on pass.
    static Effect ChooseEffect(int pick, float forwardDot, float distance);
    // The kill camera, while it shows (for tests and the report).
    const engine::GameObject* Camera() const { return camera_; }

private:
    void Begin(Instrument* goalBody);
    void Finish();
    void PlayerCameras(bool on);
    engine::Handle<Instrument> goal_;
    engine::GameObject* camera_ = nullptr;
    engine::CameraComponent* output_ = nullptr;
};
