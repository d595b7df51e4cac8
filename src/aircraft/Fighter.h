#pragma once
// One fighter: the model's rig and per-model tuning, and the flight's state on
// it. The model templates carry it with their row's tuning; every copy finds
// its own parts by name below its root when it is created, and the flight,
// cameras, weapons and effects drive those parts through it. A model without
// art (the plain stand-in) carries the same component with the same names.
//
// Layout (names are the contract):
//   <root>                      Fighter
//     FighterModel              the evasive roll; missile copies hang under it
//       Body, Canopy            MeshRenderers (Body, Canopy and the surfaces use MatHQ / MatLQ)
//       Elevators/<each>        hinged surfaces; local z is the hinge
//       FlapsL/<each>, FlapsR/<each>
//       WingL, WingR            swing-wing pivots (swing-wing models only; yaw 35..90)
//       Nozzles/<each>          MeshRenderers with the engine material ("_MMultiplier")
//       AfterBurners/<each>     flame cones scaled on y, material colour "_TintColor"
//       Trails                  every TrailRenderer below FighterModel (wing tips)
//       Lights                  navigation lights, one object shown at night
//       Smokes/<each>, Fires/<each>   damage ParticleEmitters (stopped at rest)
//       Shocks/<each>           shock-cone ParticleEmitters
//       TurretPos               gun mount
//       PrimMissilePos/<each>   slot-2 pylons
//       SecMissilePos/<each>    slot-3 pylons (the salvo cycles over them)
//     CamDefaultpos, CamSecPos  camera anchors
//     CamDFCPoses/0, CamDFCPoses/1  dogfight camera anchors
// The effect values the flight computes (emission rates, colours, material
// floats) are kept here for the render glue (FighterEffects) to apply.
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
class MeshRenderer;
class ParticleEmitter;
class TrailRenderer;
}  // namespace engine

// The per-model tuning a fighters.json row may carry under "tuning" (keys named
// as here), copied from the row's shape onto the template's Fighter.
// One field list, laid out by hand.
// clang-format off
#define SKYLANCE_FIGHTER_TUNING(X)                                                                       \
    X(PitchSpeed) X(RotSpeed) X(PitchExaggeration) X(RollExaggeration) X(Acceleration) X(BrakeAcc)       \
    X(MaxElevatorAngle) X(MaxFlapsAngle) X(SmokeAlpha) X(AftMin) X(AftMltply) X(AfterBurnerScale)
// clang-format on

class AbstractFighter : public engine::Behaviour {
public:
    float NormalSpeed = 30;  // the fighter row's speed, set at every reset
};

class Fighter : public AbstractFighter {
public:
    struct SmokeEffect {
        engine::GameObject* mainParticleSystem = nullptr;
        engine::ParticleEmitter* emitter = nullptr;  // none on a model without art
        float InitRate = 1;
        float Rate = 0;  // current emission-rate multiplier
    };
    struct ShockEffect {
        engine::GameObject* system = nullptr;
        engine::ParticleEmitter* emitter = nullptr;
        float rate = 0;
        float alpha = 0;
    };

    // ---- tuning (per model) ----
    float PitchSpeed = 1.4f;  // degrees per step at full stick (0.02 s steps)
    float RotSpeed = 0.011f;  // turn per degree of bank
    float PitchExaggeration = 1.f;
    float RollExaggeration = 20.f;
    float Acceleration = 3.f;
    float BrakeAcc = 20.f;
    float MaxElevatorAngle = 14.f;
    float MaxFlapsAngle = 8.f;
    float SmokeAlpha = 0.5f;
    float AftColorMin = 0.2f;
    float AftColorMltplyr = 0.3f;
    float AftMin = 0.3f;
    float AftMltply = 2.f;
    float AfterBurnerScale = 1.f;
    std::string texCockpit;  // cockpit overlay texture name
    std::string ModelName;
    int FighterRow = -1;  // the template's fighter row; -1 for a model without art

    // ---- parts (filled by Resolve) ----
    engine::Transform* FighterModel = nullptr;
    engine::Transform* CamDefaultpos = nullptr;
    engine::Transform* CamSecPos = nullptr;
    std::vector<engine::Transform*> CamDFCPoses;
    engine::Transform* TurretPos = nullptr;
    std::vector<engine::Transform*> PrimMissilePos, SecMissilePos;
    std::vector<engine::Transform*> Elevators, FlapsL, FlapsR, AfterBurners;
    engine::Transform* WingL = nullptr;
    engine::Transform* WingR = nullptr;
    std::vector<engine::TrailRenderer*> Trails;
    engine::GameObject* Lights = nullptr;
    std::vector<SmokeEffect> Smokes, Fires;
    std::vector<engine::ParticleEmitter*> AllSmokes;  // the smoke and fire emitters together
    std::vector<ShockEffect> Shocks;
    std::vector<engine::MaterialPtr> EngineMaterials, AfterBurnMaterials;
    std::vector<engine::MeshRenderer*> MeshRenderers;
    engine::MaterialPtr MatHQ, MatLQ;
    // The display copies of the equipped missiles, one per pylon.
    std::vector<engine::GameObject*> PrimMissiles, SecMissiles;

    // ---- initial pose ----
    engine::Quat InitQuaternion{1, 0, 0, 0};
    std::vector<engine::Vec3> InitElevatorsLocalRot, InitFlapsLLocalRot, InitFlapsRLocalRot;

    // ---- computed effect values ----
    float SmokeStartAlpha = 0.5f;               // both ends of the smoke's start-colour range
    std::vector<float> EngineMultipliers;       // "_MMultiplier" per engine material (at least one)
    engine::Color AfterBurnerTint{0, 0, 0, 0};  // "_TintColor"
    float AfterBurnerGlow = 0;                  // the HUD's on-screen glow
    int QualityLevel = 1;                       // 0: MatLQ, else MatHQ
    int TrailClears = 0;                        // times the trails were cleared

    // The damage emitters' rate multiplier at full smoke (they start at 0).
    static constexpr float SmokeInitRate = 1.f;

    // Resolves the parts and stops the damage smoke and fire; a template's copy
    // that lacks a required part says which.
    void OnCreate() override;
    // Finds the parts and records the initial pose; safe to call again. False
    // with the names of the missing required parts.
    bool Resolve(std::string* missing = nullptr);
    // Puts MatLQ (quality 0) or MatHQ on every renderer in MeshRenderers.
    void ApplyQuality(int qualityLevel);
    // The tuning of a model without art, which flies well at the 0.02 s step.
    void UseStandInTuning();
    void ClearTrails() { ++TrailClears; }
    // Hangs display copies of missile kinds prim and sec (-1: none) on the pylons.
    void ShowPylonMissiles(int prim, int sec, int layer);
    // A missile left that pylon: its copy hides for `seconds`.
    void HidePylon(bool primary, int index, float seconds);
    engine::Vec3 AnchorLocal(const engine::Transform* anchor) const;
    engine::Vec3 DFCAnchorLocal(int index) const;
};
