#pragma once
// One fighter model under the player's fighters container, with its rig and
// per-model tuning. The parts are found by name below the model when it is
// created (the fighter-model templates use the same names):
//   FighterModel                     the evasive roll; missile copies hang under it
//   FighterModel/Elevators/<each>, FighterModel/FlapsL/<each>, FighterModel/FlapsR/<each>
//   FighterModel/WingL, FighterModel/WingR   optional swing-wing pivots
//   FighterModel/AfterBurners/<each>  scaled on y
//   FighterModel/Smokes/<each>, FighterModel/Fires/<each>, FighterModel/Shocks/<each>, FighterModel/Lights
//   FighterModel/Trails/<each>
//   CamDefaultpos, CamSecPos, CamDFCPoses/0, CamDFCPoses/1   camera anchors
// The effect values the flight computes (emission rates, colours, material
// floats) are kept here for the render glue to apply to particles and materials.
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {
class Transform;
class GameObject;
}  // namespace engine

class AbstractFighter : public engine::Behaviour {
public:
    float Acceleration = 100;
    float BrakeAcc = 100;
    float NormalSpeed = 30;
};

class PlayerFighter : public AbstractFighter {
public:
    struct SmokeEffect {
        engine::GameObject* mainParticleSystem = nullptr;
        float InitRate = 1;
        float Rate = 0;  // current emission-rate multiplier
    };
    struct ShockEffect {
        engine::GameObject* system = nullptr;
        float rate = 0;
        float alpha = 0;
    };

    // ---- tuning (per model) ----
    float MaxElevatorAngle = 10, MaxFlapsAngle = 10;
    float PitchSpeed = 10, RotSpeed = 10, PitchExaggeration = 1, RollExaggeration = 1;
    float SmokeAlpha = 0.5f;
    float AftColorMin = 0.2f, AftColorMltplyr = 0.3f, AftMin = 0.3f, AftMltply = 2, AfterBurnerScale = 1;
    std::string texCockpit;

    // ---- parts ----
    engine::Transform* FighterModel = nullptr;
    engine::Transform* CamDefaultpos = nullptr;
    engine::Transform* CamSecPos = nullptr;
    std::vector<engine::Transform*> CamDFCPoses;
    std::vector<engine::Transform*> Elevators, FlapsL, FlapsR, AfterBurners, Trails;
    engine::Transform* WingL = nullptr;
    engine::Transform* WingR = nullptr;
    engine::GameObject* Lights = nullptr;
    std::vector<SmokeEffect> Smokes, Fires;
    std::vector<ShockEffect> Shocks;
    int EngineMaterialCount = 1;
    // Gun mount and pylons (FighterModel/TurretPos, PrimMissilePos/<each>, SecMissilePos/<each>),
    // and the display copies of the equipped missiles, one per pylon.
    engine::Transform* TurretPos = nullptr;
    std::vector<engine::Transform*> PrimMissilePos, SecMissilePos;
    std::vector<engine::GameObject*> PrimMissiles, SecMissiles;

    // ---- initial pose ----
    engine::Quat InitQuaternion{1, 0, 0, 0};
    std::vector<engine::Vec3> InitElevatorsLocalRot, InitFlapsLLocalRot, InitFlapsRLocalRot;

    // ---- computed effect values ----
    float SmokeStartAlpha = 0.5f;               // both ends of the smoke's start-colour range
    std::vector<float> EngineMultipliers;       // "_MMultiplier" per engine material
    engine::Color AfterBurnerTint{0, 0, 0, 0};  // "_TintColor"
    float AfterBurnerGlow = 0;                  // the HUD's on-screen glow
    int QualityLevel = 1;                       // 0: MatLQ, else MatHQ
    int TrailClears = 0;                        // times the trails were cleared

    void OnCreate() override;
    // Finds the parts and records the initial pose; safe to call again.
    void Resolve();
    void ClearTrails() { ++TrailClears; }
    // Hangs display copies of missile kinds prim and sec (-1: none) on the pylons.
    void ShowPylonMissiles(int prim, int sec, int layer);
    // A missile left that pylon: its copy hides for `seconds`.
    void HidePylon(bool primary, int index, float seconds);
    engine::Vec3 AnchorLocal(const engine::Transform* anchor) const;
    engine::Vec3 DFCAnchorLocal(int index) const;
};
