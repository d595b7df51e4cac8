/*
 * Turns named combat effects into one-shot particle bursts. Install points the static callbacks of
 * the munitions and the player at this component, and both lead to Show. Show looks up the numbers
 * for the name, builds a temporary object with an emitter, stops the emission after a moment and
 * has the object destroyed once its particles have had time to fade.
 */
#include "app/BattleEffects.h"

#include "aircraft/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/world/ParticleEmitter.h"
#include "forces/Munitions.h"

namespace {
struct Look {
    float count, lifetime, speed, size, growth, gravity;
    engine::Color color;
};
// Names must match exactly; one that is not listed gets the small generic burst at the end.
Look LookOf(const std::string& e) {
    // Fireballs big enough to read from a few hundred metres.
    if (e == "ExplosionHuge") return {160, 2.2f, 26, 12, 4, -0.05f, {1.f, 0.5f, 0.12f, 1.f}};
    if (e == "ExplosionBig" || e == "ExplosionBigPlayer")
        return {120, 1.6f, 22, 9, 4, -0.05f, {1.f, 0.55f, 0.15f, 1.f}};
    if (e == "ExplosionSmall" || e == "ExplosionSmallPlayer") return {70, 1.1f, 15, 6, 3.5f, 0, {1.f, 0.6f, 0.2f, 1.f}};
    if (e == "Flash") return {12, 0.3f, 4, 22, 1.8f, 0, {1.f, 0.95f, 0.75f, 1.f}};
    if (e == "TurretSpark") return {12, 0.25f, 22, 0.5f, 0.5f, 0, {1.f, 0.9f, 0.5f, 1.f}};
    if (e == "TurretDerbis") return {10, 1.f, 12, 0.6f, 1, 1, {0.3f, 0.28f, 0.25f, 0.9f}};
    if (e == "Blast") return {20, 0.5f, 8, 2.5f, 2, 0, {1.f, 0.7f, 0.3f, 0.9f}};
    if (e == "Flare") return {14, 1.6f, 6, 1.6f, 0.6f, 0.3f, {1.f, 0.95f, 0.8f, 1.f}};
    if (e == "SmokeBlack") return {40, 3.f, 3, 5, 3, -0.03f, {0.08f, 0.08f, 0.08f, 0.6f}};
    return {20, 0.8f, 8, 2, 2, 0, {1.f, 0.7f, 0.3f, 0.9f}};
}
}  // namespace

void BattleEffects::Install() {
    // The callbacks are static and can outlive this component, so they hold a handle and drop the
    // request once it yields null.
    const engine::Handle<BattleEffects> self(this);
    Munitions::ShowFX = [self](const std::string& e, const engine::Vec3& p, const engine::Vec3& v) {
        if (BattleEffects* fx = self.Get()) fx->Show(e, p, v);
    };
    Player::ShowSpecialEffect = [self](const std::string& e, const engine::Vec3& p) {
        if (BattleEffects* fx = self.Get()) fx->Show(e, p, engine::Vec3(0.f));
    };
}

void BattleEffects::Show(const std::string& effect, const engine::Vec3& pos, const engine::Vec3& velocity) {
    // Every explosion opens with a short white flash around its fireball.
    if (effect.rfind("Explosion", 0) == 0) Show("Flash", pos, velocity);
    const Look l = LookOf(effect);
    engine::GameObject* go = engine::GameObject::Create("FX_" + effect);
    // Bursts drift a little with what they came from.
    go->transform()->SetPosition(pos + velocity * 0.05f);
    auto* e = go->AddComponent<engine::ParticleEmitter>();
    const float burst = 0.15f;
    // Spreads the count over the burst: 120 particles in 0.15 s is a rate of 800 per second.
    e->rate = l.count / burst;
    e->lifetime = l.lifetime;
    e->lifetimeSpread = 0.3f * l.lifetime;
    e->speed = l.speed;
    e->size = l.size;
    e->endSizeScale = l.growth;
    e->gravity = l.gravity;
    e->coneAngle = 180;
    e->shapeRadius = 0.5f * l.size;
    e->color = l.color;
    e->maxParticles = static_cast<int>(l.count) + 8;
    ++Shown;
    const engine::Handle<engine::ParticleEmitter> h(e);
    Invoke(
        [h] {
            if (engine::ParticleEmitter* em = h.Get()) em->SetEmitting(false);
        },
        burst);
    // Allows 1.5 lifetimes after the burst, more than the 0.3 spread adds, plus half a second:
    // 0.15 + 3.3 + 0.5 = 3.95 s for ExplosionHuge.
    engine::GameObject::Destroy(go, burst + 1.5 * l.lifetime + 0.5);
}
