#pragma once
// A guided missile of any side: a copy of the "Missile" template kept in the
// munitions' pool. After launch it drops unpowered for OnlineDuration, then its
// motor starts and it accelerates and turns toward its target (the turn rate
// ramping over ForwardDuration) with a small wobble, until it comes within its
// explosion radius, overshoots, strikes the ground or burns out. A destroyed
// missile is spent at once (its step ends there); its smoke lingers and the
// copy goes back to the pool 10 s later.
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "forces/Pilot.h"

class Instrument;

namespace engine {
class GameObject;
class Transform;
class TrailRenderer;
class ParticleEmitter;
}  // namespace engine

class AbstractMissile : public engine::Behaviour {
public:
    float Acceleration = 50;
    float Damage = 0;
    float MaxSpeed = 0;
    float SatDirection = 0;
    float FighterSpeed = 0;
    float Lifetime = 5;
    float OnlineDuration = 1;
    float ForwardDuration = 1;
    float StartSmokeDelay = 1;
    double OnlineTime = 0, SmokeTime = 0;
    bool IsOnline = false;
    float MisAlignAmount = 1;
    float ExplosionRadius = 10;
    int MissileID = -1;
    engine::Vec3 InitMissileFireScale{1.f}, MissileFireScale{1.f, 1.f, 0.f};
    engine::Vec3 MisAlignNoise{0.f};
    float Speed = 0;
    engine::Handle<Instrument> GoalBody;
    PilotPtr SenderPilot;
    engine::Handle<Instrument> SenderInstrument;
    int FixedUpdateChecker = 0;

    // ---- our own bookkeeping ----
    bool Spent = true;             // destroyed (or never fired): the step does nothing
    std::uint64_t Serial = 0;      // launch number, in creation order
    std::string Kind = "missile";  // the report's weapon kind
    std::string SenderKind;        // the firing unit's kind (Munitions::UnitKindOf), kept past its death
    // The template's launch values, restored when a pooled copy flies again.
    float BaseAcceleration = 50, BaseForwardDuration = 1;

    // parts of the model (found by name: Skins/<id>, Flame, Smoke, Trail)
    std::vector<engine::GameObject*> MissileSkins;
    engine::Transform* MissileFire = nullptr;
    engine::ParticleEmitter* EffSmoke = nullptr;
    engine::TrailRenderer* EffTrail = nullptr;

    void OnCreate() override;
    void FixedStep() override;

    // Called on a copy placed by the caller at the launch point.
    void FireMissile(const PilotPtr& senderPilot, Instrument* senderInstrument, float fighterSpeed,
                     Instrument* goalBody, Instrument* sender, int missileID, float damageMltplyr, float dfcPercent);
    void MakeOnline();
    // Idempotent: the second call does nothing.
    void DestroyMissile();
    // Flares, the evasive roll and an overshoot: the missile wanders on.
    void LoseTarget();

    // The largest turn, degrees per second, at `now` (0 before the motor starts).
    float TurnRate(double now) const;

private:
    void FindParts();
    void ShowSkin(int missileID);
};
