#pragma once
// The rig of one fighter model: the per-model tuning values and the parts the
// flight, camera, weapon and effect code drive, found by name below the
// model's root when it is created (so each copy points at its own parts).
//
// Template layout (names are the contract):
//   <root>                      FighterRig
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
#include <string>
#include <vector>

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
// as here), copied from the row's shape onto the rig and from the rig onto the
// flying PlayerFighter.
// One field list, laid out by hand.
// clang-format off
#define SKYLANCE_FIGHTER_TUNING(X)                                                                       \
    X(PitchSpeed) X(RotSpeed) X(PitchExaggeration) X(RollExaggeration) X(Acceleration) X(BrakeAcc)       \
    X(MaxElevatorAngle) X(MaxFlapsAngle) X(SmokeAlpha) X(AftMin) X(AftMltply) X(AfterBurnerScale)
// clang-format on

class FighterRig : public engine::Behaviour {
public:
    // ---- tuning (per model) ----
    float PitchSpeed = 1.4f;        // degrees per step at full stick (0.02 s steps)
    float RotSpeed = 0.011f;        // turn per degree of bank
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
    int FighterRow = -1;

    // ---- parts (filled by Resolve) ----
    engine::Transform* FighterModel = nullptr;
    engine::Transform* CamDefaultpos = nullptr;
    engine::Transform* CamSecPos = nullptr;
    engine::Transform* CamDFCPoses[2] = {nullptr, nullptr};
    engine::Transform* TurretPos = nullptr;
    std::vector<engine::Transform*> PrimMissilePos, SecMissilePos;
    std::vector<engine::Transform*> Elevators, FlapsL, FlapsR;
    engine::Transform* WingL = nullptr;
    engine::Transform* WingR = nullptr;
    std::vector<engine::TrailRenderer*> Trails;
    engine::GameObject* Lights = nullptr;
    std::vector<engine::ParticleEmitter*> Smokes, Fires, AllSmokes, Shocks;
    std::vector<engine::Transform*> AfterBurners;
    std::vector<engine::MaterialPtr> EngineMaterials, AfterBurnMaterials;
    std::vector<engine::MeshRenderer*> MeshRenderers;
    engine::MaterialPtr MatHQ, MatLQ;

    // Finds the parts; false with the names of the missing required ones.
    bool Resolve(std::string* missing = nullptr);
    // Puts MatLQ (quality 0) or MatHQ on every renderer in MeshRenderers.
    void ApplyQuality(int qualityLevel);

    // The damage emitters' rate multiplier at full smoke (they start at 0).
    static constexpr float SmokeInitRate = 1.f;

    // Resolves the parts and stops the damage smoke and fire.
    void OnCreate() override;
};
