/*
 * Adds a skin and a turning turret to the AIForce weapon rules for ground and naval units. The
 * weapon check only marks a burst as pending; StepTurret then turns the turret a little on each
 * physics step and starts the burst once the aim error is small enough. CanAim and StepTurret
 * share WantedAim, so a target is accepted by the same lead point the turret later turns to.
 * Without a skin or turret pivot, aiming and firing fall back to AIForce.
 */
#include "forces/AIGroundForce.h"

#include "database/CommonDB.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "forces/AIGroundSkin.h"
#include "forces/Munitions.h"
#include "services/TarvikDebug.h"

// Returns -1 for a row outside the table, which the caller treats like a missing skin.
int AIGroundForce::SkinOf(int groundUID) {
    if (groundUID < 0 || groundUID >= static_cast<int>(CommonDB::GroundUnits.size())) return -1;
    return CommonDB::GroundUnits[static_cast<std::size_t>(groundUID)].Skin;
}

void AIGroundForce::ResetFromDataBase(PilotPtr pilot, InstrumentPropsPtr aiProps) {
    // Read before aiProps is moved into the base reset below; missing properties count as row 0.
    const int uid = aiProps ? aiProps->UID : 0;
    const int skin = SkinOf(uid);
    AIGroundSkin* chosen = skin >= 0 && skin < static_cast<int>(Skins.size())
                               ? Skins[static_cast<std::size_t>(skin)].Get()
                               : nullptr;
    if (!chosen)
        TarvikDebug::LogWarning("AIGroundForce: no skin " + std::to_string(skin) + " for ground unit " +
                                std::to_string(uid) + "; the unit is invisible");
    // The hit volume is registered by the reset: its size comes from the skin.
    if (chosen) HitRadius = chosen->HitRadius;
    AIForce::ResetFromDataBase(FORCE_KIND::Ground, std::move(pilot), std::move(aiProps));
    // All skins go off before the chosen one is initialized, because Initialize switches it on
    // again and also finds the turret pivot needed further down.
    for (auto& h : Skins)
        if (AIGroundSkin* s = h.Get()) s->gameObject()->SetActive(false);
    current_ = chosen;
    if (chosen) chosen->Initialize(this);
    _MovementHash = engine::Shader::PropertyToID("_Movement");
    Movement = 0;
    burstPending_ = false;
    Aim = {0, 10};
    if (engine::Transform* pivot = chosen ? chosen->TurretPivot() : nullptr)
        pivot->SetLocalRotation(turret::LocalRotation(turret::Clamp(chosen->Limits(), Aim)));
    // A gun whose range outruns its rounds would fire at aircraft it can never reach.
    if (Munitions* m = Munitions::Me(); m && MyAIProps && MyAIProps->HasTurret && MyAIProps->TurrRange > m->GunReach())
        TarvikDebug::LogWarning("Ground unit " + std::to_string(uid) + ": gun range " +
                                std::to_string(MyAIProps->TurrRange) + " m beyond its rounds' reach of " +
                                std::to_string(m->GunReach()) + " m");
}

// The base handles the hit first, then the stages are judged from what is left. With 200 hit
// points the first shows below 130 and the second below 70; exactly 130 shows nothing yet.
void AIGroundForce::ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) {
    AIForce::ApplyDamage(hitter, hitterIns, damage, missileIndex);
    AIGroundSkin* s = current_.Get();
    if (!s) return;
    // Stages are never switched back off; one heavy hit may show both.
    if (Hitpoint < 0.65f * MaxHitpoint()) s->ShowEffHalfLife();
    if (Hitpoint < 0.35f * MaxHitpoint()) s->ShowEffMoreLife();
}

void AIGroundForce::OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) {
    AIForce::OnDead(killer, killerIns, missileIndex);
    Munitions::Effect(EffectName::ExplosionHuge, transform(), transform()->Forward() * (0.2f * Speed));
    AIGroundSkin* s = current_.Get();
    if (s) s->ShowEffDeadLife();
    // Removal is delayed so the wreck and its death animation can be seen; a unit without a skin
    // goes after 10 s.
    engine::GameObject::Destroy(gameObject(), s ? s->DestroyAfterDead : 10.0);
}

void AIGroundForce::FixedStep() {
    // The weapon check runs first, so a target it has just found is turned to in the same step.
    WeaponStep();
    StepTurret(engine::Time::FixedDelta());
}

// The skin must have a turret pivot; both callers test this. At a round speed of 1000, a target
// 1000 m away crossing at 200 m/s is led by roughly 200 m.
TurretAim AIGroundForce::WantedAim(const AIGroundSkin& skin, const Instrument& target) const {
    const engine::Transform* pivot = skin.TurretPivot();
    const engine::Transform* tt = target.transform();
    const engine::Vec3 from = pivot->Position();
    const Munitions* m = Munitions::Existing();
    const float roundSpeed = m ? m->RoundSpeed() : 1000.f;
    const engine::Vec3 at = turret::LeadPoint(from, tt->Position(), tt->Forward() * target.Speed, roundSpeed);
    // The direction is expressed in the frame of the pivot's parent, the one its local rotation is
    // set in. In the pivot's own frame the result would shift as the turret turns.
    const engine::Transform* hull = pivot->Parent() ? pivot->Parent() : transform();
    return turret::AimAlong(hull->InverseTransformDirection(at - from));
}

bool AIGroundForce::CanAim(const Instrument& target, float angle) const {
    const AIGroundSkin* s = current_.Get();
    if (!s || !s->TurretPivot()) return AIForce::CanAim(target, angle);
    // With a turret the angle parameter is ignored: the turret's limits decide, not the nose.
    return turret::Reaches(s->Limits(), WantedAim(*s, target));
}

void AIGroundForce::OpenFire(Instrument& target) {
    const AIGroundSkin* s = current_.Get();
    if (!s || !s->TurretPivot()) {
        AIForce::OpenFire(target);
        return;
    }
    burstPending_ = true;
    // A new order while a burst still waits restarts the MaxAimWait clock.
    pendingSince_ = engine::Time::Now();
}

void AIGroundForce::StepTurret(float dt) {
    AIGroundSkin* s = current_.Get();
    engine::Transform* pivot = s ? s->TurretPivot() : nullptr;
    if (!pivot || IsDead) {
        burstPending_ = false;
        return;
    }
    Instrument* target = EnemyToTurret.Get();
    if (!target || target->IsDead) {
        burstPending_ = false;
        // Without a gun target the launcher follows the missile it sent, for as long as it may fly.
        target = LastMissileTarget.Get();
        // A followed missile target never triggers the gun, since the pending flag was cleared
        // just above.
        if (!target || target->IsDead || engine::Time::Now() - LastMissileTime > MissileFollowTime) return;
    }
    const TurretLimits limits = s->Limits();
    const TurretAim wanted = WantedAim(*s, *target);
    // Turns by no more than the rates allow in dt: at 90 degrees per second and a step of 0.02 s,
    // at most 1.8 degrees of yaw.
    Aim = turret::Turn(limits, Aim, wanted, dt);
    pivot->SetLocalRotation(turret::LocalRotation(Aim));
    // Rounds leave along the turret, wherever it points.
    turretQuat = pivot->Rotation();
    if (!burstPending_) return;
    // Tests the wanted aim, not the current one, so a turret still on its way is not given up
    // before its time is over.
    if (!turret::Reaches(limits, wanted) || engine::Time::Now() - pendingSince_ > MaxAimWait) {
        burstPending_ = false;  // the target left the turret's reach, or it could not follow
        return;
    }
    if (turret::Error(Aim, wanted) <= s->FireTolerance) {
        burstPending_ = false;
        StartRoutine(TurretBurst());
    }
}

void AIGroundForce::Update() {
    Movement += WaterSpeed * engine::Time::Delta();
    // Keeps the scroll offset from growing: 1.01 becomes 0.01. One subtraction is enough as long
    // as a frame adds no more than 1.
    if (Movement > 1) Movement -= 1;
    if (matWater) matWater->SetFloat(_MovementHash, Movement);
}
