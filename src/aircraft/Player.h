#pragma once
// The player's aircraft: an arcade flight model run once per physics step
// (targeting, roll and pitch, cameras, control surfaces, engine effects,
// kinematics, health), spawning from the database, damage and death.
#include <functional>
#include <string>
#include <vector>

#include "aircraft/CameraView.h"
#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Object.h"
#include "forces/CombatSounds.h"
#include "forces/Instrument.h"
#include "net/SharedPlayerData.h"

class PlayerFighters;
class Fighter;
class PlayerWeapons;
class FlightCamera;
class FreeInspectorCamera;
class AIForce;
class SupportPosition;

namespace engine {
class Transform;
class GameObject;
}  // namespace engine

class Player : public Instrument {
public:
    // ---- flight ----
    PlayerFighters* Fighters = nullptr;
    PlayerWeapons* MyWeapons = nullptr;
    Fighter* MyFighter = nullptr;
    float MaxSlope = 0.99f;
    float UserSpeedMltplyr = 1, DFCSpeedMltplyr = 1, GroundTargetSpeedMltplyr = 1;
    float ElevatorsDotProduct = 0;
    double recoverTimer = 0;
    float DFCPercent = 0, DFCPercentUnclamped = 0, DfcRoll = 0, DfcPitch = 0;
    engine::Vec3 DFCMisalignLocalDir{0, 0, 1}, DFCDesMisalignLocalDir{0, 0, 1};
    float DFCCheatMisalaignDir = 0, DFCCheatPlaneDir = 0, DFCMinDist = 6, DFCRange = 150;
    int AntiDFC = 0;
    float EngineMatMulplyr = 2, AfterBurnerNoise = 0.1f;
    engine::Color AfterBurnerMinCol{1, 0.45f, 0.2f, 1}, AfterBurnerMaxCol{0.6f, 0.75f, 1, 1};
    float SpeedEffectRate = 100;  // the speed streaks' emission-rate multiplier
    float JetPitch = 1;           // the engine sound's pitch

    // ---- targeting ----
    engine::Handle<AIForce> LockedEnemy;
    engine::Handle<AIForce> EnemyLocked;
    float LockPercent = 0, EnemyAngle = 0, EnemyDist = 0;
    engine::Vec3 Enemy2Me{0.f};
    float EnemyLockedPercent = 0, DesEnemyLockedPercent = 0, EnemyLockFOV = 1;
    float LastMissileAlertTime = -1e9f;
    float AntiDFCNormTCurved = 0;
    bool ManoeuvreAlertShowing = false;  // the HUD's manoeuvre alert
    engine::Quat DesCamDFCRot{1, 0, 0, 0};
    engine::Curve curvEnemyDist = engine::Curve::Linear(0, 0.5f, 200, 1.5f);
    engine::Curve curvDFCHead2HeadDot = engine::Curve::Linear(-1, 0.4f, 1, 1);
    engine::Curve DFCSpeedChngScale = engine::Curve::Linear(0, 0, 3, 3);
    engine::Curve DFCSpeedEnemyDist = engine::Curve::Linear(1, 0.8f, 20, 2.5f);
    engine::Curve curvAntiDFCCam = engine::Curve::EaseInOut(0, 0, 1, 1);
    std::vector<std::string> AntiDFCTriggers{"AntiDFC0", "AntiDFC1"};
    std::vector<float> AntiDFCAnimDurs{2.5f, 3.f};
    // The anti-DFC durations and the curves: values at or below 0 are refused (logged) for the defaults.
    void ValidateSceneValues();
    float AntiDFCAnimDur = 0, AntiDFCNormT = 0;
    double AntiDFCStartTime = 0, AntiDFCEndTime = 0;
    float DFCOverrideSat = 0.5f;
    float LockLineValue = 0, LockLineBlend = 0;  // the HUD's lock line
    engine::Handle<Instrument> GoalIndicTrans;   // waypoint, locked or nearest-found enemy
    int LockBeeps = 0;                           // single lock beeps played
    DfcBeeper DfcBeeps;                          // the chase marker's beeps
    // Whether a waypoint is the goal (the career scripts set it).
    static std::function<const engine::Transform*()> ActiveWayPoint;
    // Whether an AI aircraft is in its dogfight state (the air AI fills it).
    static std::function<bool(const AIForce&)> InDFCState;
    // The dogfight chase's steering and speed assist (off in the flight-only
    // sandbox, whose fingerprint compares the flight model alone).
    bool DFCAssist = true;
    float HitRadius = 4;  // radius of the volume gun rounds hit
    // The formation slots of the allied support aircraft (children of the player's object).
    std::vector<SupportPosition*> SupportPositions;

    // ---- cameras ----
    engine::GameObject* CockpitPlane = nullptr;
    engine::Transform* CockpitRenderer = nullptr;
    std::string CockpitTexture;  // "_MainTex" of the overlay
    float CockpitMovement = 1;
    FreeInspectorCamera* FreeCamera = nullptr;
    engine::Transform* ThrdPerCamPos = nullptr;
    FlightCamera* PlayerCamera = nullptr;
    FlightCamera* FighterCamera = nullptr;
    engine::Transform* FarAnimTrans = nullptr;
    std::string FarCameraTrigger;  // the far-camera animator's last trigger
    float FarCameraAnimSpeed = 1;
    int PlayerPrefCamera = -1;
    float FarCamFOV = 20, FreeInspectorFOV = 50, NormalFOV = 70, NormalCockpitFOV = 50, NormalFighterFOV = 40;
    float TurretFOV = 0.9f, SecMissileFOV = 0.3f;
    float FinalFOVFrac = 1, DFCFOV = 1, OtherFOV = 1;
    float OtherFOVLerpSpeed = 5, DFCFOVLerpSpeed = 2;
    engine::Curve CamCurveX, CamCurveY;
    bool RotAroundPlane = true;
    float CamLocalRotAroundPlaneWhenRollLerpSpeed = 0.5f, CamLocalRotAroundPlaneWhenRoll = 0;
    engine::Vec3 DesCamEffPosLocal{0.f}, DesCamEffDirNoise{0.f};
    float CamEffSpeedMltplyr = 1, CamEffPosNormAmnt = 1, CamEffPosDFCAmnt = 0.5f, CamEffDirNormAmnt = 40,
          CamEffDirDFCAmnt = 50;
    float CamHitNoise = 0;
    engine::Quat QuaternionZero{1, 0, 0, 0};
    float CamZRotMax = 1;
    float FastCamRollYAngle = -5;
    float OldEulerY = 0, FastCamRoll = 0, FastCamPitch = 0;
    engine::Vec3 CamPosLocalFinal{0.f}, DesCamDFCPos{0.f}, CamDFCPos{0.f};
    engine::Curve curvDFCFOV = engine::Curve::Constant(0, 1, 1);
    std::uint32_t CockpitCullMask = 0xFFFFFFFFu, ThrdPerCullMask = 0xFFFFFFFFu, FarCullMask = 0xFFFFFFFFu;

    // ---- statics ----
    static Player* Me;
    static int FighterUID, Slot1UID, Slot2UID, Slot3UID;
    // The level's ceiling and night lights (the level manager sets them).
    static float LevelMaxAltitude;
    static float LevelBuildingLights;
    // Clears the player as the goal of every missile aimed at it.
    static std::function<void()> OnEvadeMissiles;
    static int QualityLevel;
    // Screen width over height (cockpit overlay shape).
    static float ScreenAspect;

    static CameraView GetCamView() { return camView_; }
    static void SetCamView(CameraView v);

    void OnCreate() override;
    void OnDestroy() override;
    void FixedStep() override;

    void ResetFromDataBase(const SharedPlayerData& sharedData, const engine::Vec3& pos);
    void RecoverHealth(float addedHP);
    void SetSmokeRate(float rate);
    void SetFireRate(float rate);
    void ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) override;
    void OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) override;

    void RollArcade(engine::Transform* myTrans, engine::Transform* fightersTrans, float roll);
    void PitchArcade(engine::Transform* myTrans, engine::Transform* fightersTrans, float pitch);

    // Phases of the physics step, in their order.
    void FindTarget_Step(AIForce* oldLockedEnemy);
    // Where the locked enemy shows across the main view: -0.5 (left edge) to
    // 0.5 (right edge), 0 without one (and when it is exactly abeam).
    float LockedEnemyScreenSide() const;
    void Lock_DFC_Step(engine::Transform* myTrans);
    void DFC_Step(engine::Transform* myTrans);
    void EnemyLocked_Step(engine::Transform* myTrans);
    void AntiDFC_Step(engine::Transform* myTrans);
    void CameraLerp_Step();
    void Flaps_Step(engine::Transform* fightersTrans, const engine::Vec3& oldRight, const engine::Vec3& oldUpward);
    void SpecialEffects_Step();
    void Kinematics_Step(engine::Transform* myTrans, engine::Transform* fightersTrans, engine::Transform* myFighterTrans);
    void HealthRecover_Step();
    void Cockpit_Step();
    void Late_Step(engine::Transform* fightersTrans);

    void DoAntiDFC();
    void DropLock();
    // The bank angle of the fighters container, in [-90, 90].
    float BankAngle() const;
    // The throttle parabola through (-1, Min), (0, 1), (1, Max).
    static float ThrottleFactor(float u);
    engine::Transform* FightersTrans() const;

private:
    void ApplyView(CameraView resolved);
    void ResetCameraState();
    static CameraView camView_;
    // The phase functions record the step's order for the tests.
public:
    std::vector<const char*> LastStepPhases;
};
