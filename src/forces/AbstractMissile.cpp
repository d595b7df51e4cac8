/*
 * Flies a guided missile from launch to burst, one physics step at a time. FireMissile sets up the
 * state for a flight and hands the missile to Munitions, which lists it by target; FixedStep then
 * runs the drop, the motor start and the powered flight. Each ending in FixedStep goes through
 * DestroyMissile, which marks the missile Spent and gives it back to Munitions. Copies are flown
 * again, so whatever a flight changes has to be set afresh in FireMissile.
 */
#include "forces/AbstractMissile.h"

#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "forces/CombatSounds.h"
#include "forces/Instrument.h"
#include "forces/Munitions.h"
#include "forces/SafeRotation.h"
#include "services/TarvikDebug.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

// The children of Skins are indexed by missile number, so their order matters. A missing part
// leaves its pointer null, which the other methods test before use.
void AbstractMissile::FindParts() {
    MissileSkins.clear();
    if (engine::GameObject* skins = gameObject()->FindChild("Skins")) {
        for (engine::Transform* c : skins->transform()->Children()) MissileSkins.push_back(c->gameObject());
    }
    if (engine::GameObject* f = gameObject()->FindChild("Flame")) MissileFire = f->transform();
    if (engine::GameObject* s = gameObject()->FindChild("Smoke")) EffSmoke = s->GetComponent<engine::ParticleEmitter>();
    if (engine::GameObject* t = gameObject()->FindChild("Trail")) EffTrail = t->GetComponent<engine::TrailRenderer>();
}

void AbstractMissile::OnCreate() {
    FindParts();
    if (EffSmoke) EffSmoke->Stop(true);
    if (EffTrail) EffTrail->SetEmitting(false);
    if (MissileFire) {
        InitMissileFireScale = MissileFire->LocalScale();
        MissileFireScale = {InitMissileFireScale.x, InitMissileFireScale.y, 0.f};
        MissileFire->SetLocalScale(MissileFireScale);
    }
    // FireMissile overwrites both fields at each launch and scales from these saved values;
    // scaling the fields themselves would compound on a reused copy.
    BaseAcceleration = Acceleration;
    BaseForwardDuration = ForwardDuration;
}

void AbstractMissile::ShowSkin(int missileID) {
    for (std::size_t i = 0; i < MissileSkins.size(); ++i) MissileSkins[i]->SetActive(false);
    if (MissileSkins.empty()) return;
    // A kind without a model of its own wears the first one.
    const std::size_t i = missileID >= 0 && missileID < static_cast<int>(MissileSkins.size())
                              ? static_cast<std::size_t>(missileID)
                              : 0;
    MissileSkins[i]->SetActive(true);
}

void AbstractMissile::FireMissile(const PilotPtr& senderPilot, Instrument* senderInstrument, float fighterSpeed,
                                  Instrument* goalBody, Instrument* /*sender*/, int missileID, float damageMltplyr,
                                  float dfcPercent) {
    // The flight is timed on the physics clock, whichever phase fired it.
    const double now = engine::Time::FixedTime();
    MissileID = missileID;
    const bool known = missileID >= 0 && missileID < static_cast<int>(CommonDB::Missiles.size());
    if (!known)
        TarvikDebug::LogWarning("A missile of unknown kind " + std::to_string(missileID) + " flies without damage");
    // An unknown number takes a default record instead of indexing outside the table.
    const MissileData rec = known ? CommonDB::Missiles[static_cast<std::size_t>(missileID)] : MissileData{};
    Damage = rec.Damage * damageMltplyr;
    Acceleration = BaseAcceleration * 10 * CommonDB::FighterSpeedMltplyr;
    // A table speed of 100 fired at 50 tops out at 250.
    MaxSpeed = 2 * rec.Speed + fighterSpeed;
    SatDirection = 2 * rec.Tracking;
    ShowSkin(missileID);
    FighterSpeed = Speed = std::isfinite(fighterSpeed) ? fighterSpeed : 0.f;
    GoalBody = goalBody;
    SenderPilot = senderPilot;
    SenderInstrument = senderInstrument;
    SenderKind = Munitions::UnitKindOf(senderInstrument);
    // With the default delays, a missile fired at 20 s starts its motor after 21 s, smokes after
    // 22 s and burns out after 26 s.
    OnlineTime = now + OnlineDuration;
    SmokeTime = now + OnlineDuration + StartSmokeDelay;
    IsOnline = false;
    MisAlignNoise = engine::Vec3(0.f);
    FixedUpdateChecker = 0;
    Spent = false;
    if (MissileFire) {
        MissileFireScale = {InitMissileFireScale.x, InitMissileFireScale.y, 0.f};
        MissileFire->SetLocalScale(MissileFireScale);
    }
    if (EffTrail) {
        EffTrail->Clear();
        EffTrail->SetEmitting(false);
    }
    if (EffSmoke) EffSmoke->Stop(true);
    gameObject()->SetActive(true);
    // Without the null test, a missile with no target would match an absent local player and sound
    // the alarm.
    if (goalBody && goalBody == Instrument::LocalPlayer) {
        AIForce::PlayerLastMissileAlertTime = static_cast<float>(now);
        CombatSounds::PlayLocal(CombatSound::Alarm);
    }
    // A dfcPercent of 0 keeps the base ramp, 0.5 leaves 55% of it and 1 leaves 10%, so the missile
    // reaches its full turn rate sooner.
    ForwardDuration = BaseForwardDuration * (1 - 0.9f * Mathf::Clamp01(dfcPercent));
    // This comes last because Launched reads the Kind, SenderKind and GoalBody of this flight.
    if (Munitions* m = Munitions::Me()) m->Launched(this);
}

void AbstractMissile::MakeOnline() {
    IsOnline = true;
    // The pitch comes from the same generator as the wobble, so adding or dropping this draw
    // shifts the wobble of later steps.
    CombatSounds::PlayAt(CombatSound::MissileLaunch, transform()->Position(), engine::SharedRandom().Range(0.5f, 1.5f));
    if (MissileFire) MissileFire->SetLocalScale(MissileFireScale);
}

// With SatDirection 60 and a ramp of 1 s, the rate half a second after OnlineTime is 30. A ramp of
// zero or less gives the full rate at once and avoids the division.
float AbstractMissile::TurnRate(double now) const {
    if (!IsOnline) return 0;
    const float ramp = ForwardDuration > 0 ? Mathf::Clamp01(static_cast<float>((now - OnlineTime) / ForwardDuration))
                                           : 1.f;
    return SatDirection * ramp;
}

void AbstractMissile::LoseTarget() {
    Instrument* old = GoalBody.Get();
    if (!GoalBody && !old) return;
    // The handle is cleared first, but the old pointer is passed on because Munitions finds the
    // missile's list by its former target.
    GoalBody.Reset();
    if (Munitions* m = Munitions::Existing()) m->TargetLost(this, old);
}

// GoalBody is left set, so that Retired can go straight to the target's list.
void AbstractMissile::DestroyMissile() {
    if (Spent) return;
    Spent = true;
    // The body and flame go at once; the smoke lingers where it was left.
    for (engine::GameObject* s : MissileSkins) s->SetActive(false);
    if (MissileFire) MissileFire->SetLocalScale({0.f, 0.f, 0.f});
    if (EffSmoke) EffSmoke->SetEmitting(false);
    if (EffTrail) EffTrail->SetEmitting(false);
    if (Munitions* m = Munitions::Existing()) m->Retired(this, 10.0);
    else engine::GameObject::Destroy(gameObject(), 10.0);
}

void AbstractMissile::FixedStep() {
    if (Spent) return;
    const float dt = engine::Time::Delta();
    const double now = engine::Time::Now();
    engine::Transform* t = transform();
    FixedUpdateChecker += 1;
    const Munitions* mun = Munitions::Existing();
    const int every = mun ? mun->MissileCheckPerFixedUpdate : 10;
    // With an interval of 10, the ground, proximity and overshoot tests run on steps 10, 20 and so
    // on, and only in Strike mode. Movement runs on every step.
    const bool check = GameManager::GameMode == GameMODE::Strike && FixedUpdateChecker % (every > 0 ? every : 1) == 0;

    if (!IsOnline) {
        if (now > OnlineTime) {
            MakeOnline();
            return;
        }
        // Until the motor starts, the missile keeps its launch speed and sinks at 0.4 units per
        // second along its own down axis.
        t->SetPosition(t->Position() + (t->Forward() * FighterSpeed - t->Up() * 0.4f) * dt);
        return;
    }
    Speed = std::min(Speed + dt * Acceleration, MaxSpeed);
    if (check && Munitions::TerrainY && t->Position().y < Munitions::TerrainY(t->Position()) - 5) {
        DestroyMissile();
        return;
    }
    engine::Random& rng = engine::SharedRandom();
    // Separate declarations fix the order of the draws; as constructor arguments their order would
    // be unspecified.
    const float r1 = rng.Range(-1.f, 1.f), r2 = rng.Range(-1.f, 1.f), r3 = rng.Range(-1.f, 1.f);
    MisAlignNoise += engine::Vec3(r1, r2, r3) * (MisAlignAmount * dt);
    // The noise is a random walk pulled back towards zero, by 2% per step at a dt of 0.02, so it
    // stays a wobble and does not drift off.
    MisAlignNoise = VecUtil::Lerp(MisAlignNoise, engine::Vec3(0.f), Mathf::Clamp01(dt));
    const engine::Quat N = QuatUtil::Euler(MisAlignNoise);
    Instrument* goal = GoalBody.Get();
    if (goal) {
        const engine::Quat cur = t->Rotation();
        const engine::Quat desired = safe_rotation::Look(cur, goal->transform()->Position() - t->Position()) * N;
        // A quaternion and its negative are the same rotation, hence the absolute value. Nearly
        // aligned rotations count as angle 0 and skip the turn.
        const float dot = std::fabs(QuatUtil::Dot(cur, desired));
        const float a = dot > 1 - 1e-6f ? 0.f : QuatUtil::Angle(cur, desired);
        if (a != 0) t->SetRotation(QuatUtil::RotateTowards(cur, desired, TurnRate(now) * dt));
    } else {
        // With no target to steer back to, the noise adds up in the heading from step to step.
        t->SetRotation(t->Rotation() * N);
    }
    t->SetPosition(t->Position() + t->Forward() * (Speed * dt));
    if (!safe_rotation::Finite(t->Position()) || !safe_rotation::Finite(t->Rotation())) {
        ++Munitions::NonFinite;
        TarvikDebug::LogError("A missile's position or rotation was not finite; it is destroyed");
        DestroyMissile();
        return;
    }

    if (check && goal) {
        const engine::Vec3 to = goal->transform()->Position() - t->Position();
        // Squared lengths are compared: a radius of 10 bursts the missile below 100, not at it.
        if (VecUtil::SqrMagnitude(to) < ExplosionRadius * ExplosionRadius) {
            const engine::Vec3 v = goal->transform()->Forward() * (goal->Speed * 0.3f);
            if (goal == Instrument::LocalPlayer) {
                Munitions::Effect(EffectName::ExplosionSmallPlayer, goal->transform(), v);
                if (Munitions::PlayerHitByMissile) Munitions::PlayerHitByMissile();
            } else {
                Munitions::Effect(EffectName::TurretDerbis, goal->transform(), v);
                Munitions::Effect(EffectName::ExplosionSmall, goal->transform(), v);
            }
            Munitions::Tally(Kind, SenderKind, goal, true);
            CombatSounds::PlayAt(CombatSound::Hit, goal->transform()->Position());
            // The sender is copied and the missile retired before the damage is dealt, because the
            // damage may run the target's death path, which must find this missile already spent
            // and unlisted.
            const PilotPtr sender = SenderPilot;
            Instrument* senderIns = SenderInstrument.Get();
            DestroyMissile();
            goal->ApplyDamage(sender, senderIns, Damage, MissileID);
            return;
        }
        // Beyond 135 degrees the target is well behind. The burst test comes first, so a close
        // pass still counts as a hit.
        if (VecUtil::Angle(t->Forward(), to) > 135) LoseTarget();
    }

    if (now > SmokeTime) {
        if (EffSmoke && !EffSmoke->Emitting()) EffSmoke->Play();
        if (EffTrail && !EffTrail->Emitting()) EffTrail->SetEmitting(true);
    } else if (MissileFire) {
        // Only the flame's length starts at zero; at a dt of 0.02 each step closes 20% of the
        // remaining gap, until the smoke phase takes over.
        MissileFireScale = VecUtil::Lerp(MissileFireScale, InitMissileFireScale, Mathf::Clamp01(10 * dt));
        MissileFire->SetLocalScale(MissileFireScale);
    }
    if (now > OnlineTime + Lifetime) DestroyMissile();
}
