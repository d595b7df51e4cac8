#pragma once
// An AI aircraft: enemy fighters, wingmen, support aircraft and server bots.
// It turns toward a goal point at a rate limited by skill, rolls into its
// turns, keeps clear of the terrain, and behaves as its state machine (data:
// anim/ai_air.json) says: patrol, chase, dogfight. It evades, drops flares,
// smokes when damaged and spins down when dead.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "forces/AIForce.h"

// The model's flight values (one per aircraft; NormalSpeed set at every reset).
struct AIFighter {
    float Acceleration = 100, BrakeAcc = 100, NormalSpeed = 30;
    float PatrolRotSpeed = 120, PatrolPitchSpeed = 10, PatrolRotSaturation = 90;
    float ChaseRotSpeed = 120, ChasePitchSpeed = 10, ChaseRotSaturation = 90;
    float DFCRotSpeed = 120, DFCPitchSpeed = 10, DFCRotSaturation = 90;
    float RotSpeed = 120, PitchSpeed = 10, RotSaturation = 90;
};

class SupportPosition;

class AIAirForce : public AIForce {
public:
    AIFighter MyFighter;
    float GoalDist = 50;
    float ChaseAngle = 60;
    float DFCAngle = 20;
    float DFCPosLerp = 3, DFCRotLerp = 3;
    float EvadeDuration = 1.5f;
    engine::Curve curvEvade = engine::Curve::EaseInOut(0, 0, 1, 1);
    int AISkipFrames = 10;
    int AIFrames = 0;
    engine::Vec3 GoalPos{0.f};
    float StateTimer = 0;
    int Evading = 0;
    float DeltaAngleSpeed = 0;
    float DesSpeed = 0;
    float NoiseDifficultyLocked = 10, NoiseDifficulty = 0.5f, NoiseInterval = 2, NoiseLerp = 0.5f;
    engine::Vec3 EscapeNoise{0.f}, DesEscapeNoise{0.f};
    float NoiseTimer = 0;
    float PassiveRoll = 0;
    float PassiveRollEffect = 5;
    float RollSpeedAfterDeath = 1, PitchSpeedAfterDeath = 1, YawSpeedAfterDeath = 1;
    engine::Transform* Model = nullptr;    // the skin: rolls into turns and during evasion
    engine::GameObject* Smoke1 = nullptr;  // damage smoke and fire (optional)
    engine::GameObject* Fire1 = nullptr;
    // Points on the skin where gun hits spark (none: hits show no sparks).
    std::vector<engine::Transform*> SparkPositions;
    // The formation slot this ally holds next to the player (none for enemies).
    engine::Handle<SupportPosition> MySupportPosition;
    bool Crashed = false;  // the wreck reached the ground
    // Whether the behaviour states run (off for remote humans, who follow their messages).
    engine::Animator AIStateMachine;
    // Tells the player's side this unit is in its dogfight ("DFC" tag).
    bool InDFCState() const { return AIStateMachine.CurrentStateHasTag("DFC"); }

    // Called by the spawn; the fighter row is aiProps->UID.
    void ResetFromDataBase(PilotPtr pilot, InstrumentPropsPtr aiProps);
    // The evasion's duration and curve: values at or below 0 are refused (logged) for the defaults.
    void ValidateSceneValues();
    void FixedStep() override;

    void Evade() override;
    void LaunchFlares(bool forceShow) override;
    void ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) override;
    void OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) override;

    // Takes the first free formation slot next to the player.
    void FindSupportPosition();
    // Three spark points around a skin of this hit radius (nose and wing tips), for skins without their own.
    void AddDefaultSparkPositions(float radius);
    void CandidateNewEnemy(float angle);
    void FixGoalPosProblems();
    void AI_Patrol_Update(float dt);
    void AI_Chase_Update(float dt);
    void AI_DFC_Update(float dt);
    void FlightStep(float dt);
    void DeadFlightStep(float dt);

    // Registers the three behaviours by name (once; idempotent).
    static void RegisterBehaviours();

    // ---- the realtime channel's position reports for a remote person's aircraft ----
    enum class RemotePosResult { Accepted, Clamped, Refused };
    // Fastest a remote aircraft may be seen to move between two accepted reports, and the slack on top
    // (metres) for reports that arrive bunched together.
    float RemoteMaxSpeed = 0;  // 0: three times the unit's normal speed, at least 100 m/s
    float RemoteJumpSlack = 60;
    // A remote participant's reported position, untrusted. Refused (logged, at most once a second per unit)
    // unless the unit is alive and driven by a Human, and unless every coordinate is finite; a position
    // outside the level (beyond ±TerrainSize across, below the flight floor 20 m over the ground, above the
    // ceiling) is clamped into it (Clamped); a jump from the last accepted report further than the unit
    // could fly since then is refused. The first report after a reset is taken wherever it lies in the
    // level. An accepted position becomes GoalPos, which the unit's flight steers toward.
    RemotePosResult RemotePos(const engine::Vec3& position);

private:
    double lastRemotePos_ = -1;  // game time of the last accepted report; < 0 none since the reset
    double lastRemoteRefusalLog_ = -1e18;
    engine::Routine Co_Evade(int lr, bool fake);
    void UseTriple(float rot, float pitch, float sat);
};
