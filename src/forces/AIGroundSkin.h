#pragma once
// The look of one ground-unit type below an AIGroundForce: night lights, the
// damage stages (smoke, fire, wreck), a ship's bow wave and the death
// animation (graph data: anim/ground_unit.json, trigger "Death"; a collapse on
// land, a sink at sea). Its hit volume is the unit's: the wreck takes no more rounds.
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "forces/TurretDrive.h"

class Instrument;

class AIGroundSkin : public engine::Behaviour {
public:
    float DestroyAfterDead = 10;
    engine::GameObject* objNight = nullptr;
    engine::GameObject* EffHalfLife = nullptr;
    engine::GameObject* EffMoreLife = nullptr;
    engine::GameObject* EffDeadLife = nullptr;
    engine::GameObject* WaterLine = nullptr;
    engine::Animator MyAnim;
    engine::Handle<Instrument> MyInstrument;
    // Our own: how far gun rounds reach the body, and whether it dies by sinking.
    float HitRadius = 6;
    bool Naval = false;
    // How far the death animation lowers the body (metres) and over how many seconds.
    float DeathDrop = 1.5f, DeathDuration = 2.5f;
    // The turret's reach and turn rates (the child "Turret", found at Initialize; none: the unit aims with
    // its nose as an aircraft does), and the aim error below which its gun opens fire.
    float TurretYawArc = 180, TurretMinPitch = -5, TurretMaxPitch = 80, TurretYawRate = 90, TurretPitchRate = 60;
    float FireTolerance = 3;
    engine::Transform* TurretPivot() const { return turret_; }
    TurretLimits Limits() const {
        return {TurretYawArc, TurretMinPitch, TurretMaxPitch, TurretYawRate, TurretPitchRate};
    }

    AIGroundSkin() = default;
    // Template copies take every value and reference; the animation starts afresh at Initialize.
    AIGroundSkin(const AIGroundSkin& other);
    AIGroundSkin& operator=(const AIGroundSkin&) = delete;

    // Registers the component and its fields by name, and the death graph's behaviour (idempotent).
    static void Register();

    void Initialize(Instrument* myInstrument);
    void ShowEffHalfLife();
    void ShowEffMoreLife();
    void ShowEffDeadLife();
    bool HitVolumeOn() const { return hitVolume_; }

    void FixedStep() override;

private:
    bool hitVolume_ = false;
    engine::Transform* turret_ = nullptr;
};
