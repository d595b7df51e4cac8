#include "forces/AIGroundForce.h"

#include "database/CommonDB.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "forces/AIGroundSkin.h"
#include "forces/Munitions.h"
#include "services/TarvikDebug.h"

int AIGroundForce::SkinOf(int groundUID) {
    if (groundUID < 0 || groundUID >= static_cast<int>(CommonDB::GroundUnits.size())) return -1;
    return CommonDB::GroundUnits[static_cast<std::size_t>(groundUID)].Skin;
}

void AIGroundForce::ResetFromDataBase(PilotPtr pilot, InstrumentPropsPtr aiProps) {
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
    for (auto& h : Skins)
        if (AIGroundSkin* s = h.Get()) s->gameObject()->SetActive(false);
    current_ = chosen;
    if (chosen) chosen->Initialize(this);
    _MovementHash = engine::Shader::PropertyToID("_Movement");
    Movement = 0;
}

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
    engine::GameObject::Destroy(gameObject(), s ? s->DestroyAfterDead : 10.0);
}

void AIGroundForce::FixedStep() { WeaponStep(); }

void AIGroundForce::Update() {
    Movement += WaterSpeed * engine::Time::Delta();
    if (Movement > 1) Movement -= 1;
    if (matWater) matWater->SetFloat(_MovementHash, Movement);
}
