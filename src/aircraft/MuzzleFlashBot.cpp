/*
 * Shows a short particle burst at a gun's muzzle by switching one reusable object on and off.
 * Shoot re-activates it, OnEnable starts the burst and may drop a smoke puff, and Update switches
 * the object off again.
 */
#include "aircraft/MuzzleFlashBot.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/world/ParticleEmitter.h"
#include "forces/EffectName.h"

void MuzzleFlashBot::OnEnable() {
    flashTimer = 0;
    engine::Random& rng = EffectRandom();
    transform()->SetLocalRotation(engine::QuatUtil::Euler(engine::Vec3(0, 0, static_cast<float>(rng.Range(0, 360)))));
    ++Flashes;
    for (engine::ParticleEmitter* e : gameObject()->GetComponentsInChildren<engine::ParticleEmitter>())
        if (engine::ParticleSystem* s = e->System()) {
            // Clears the previous shot's state first, so rapid fire starts each burst afresh. The
            // flash emitter has a rate of 0, and its particles come from this Emit.
            s->Restart();
            s->Emit(3);
        }
    // The random draw happens only when there is a template; roughly one shot in five leaves a
    // puff.
    if (engine::GameObject* smoke = SmokeObj.Get(); smoke && rng.Value() < 0.2f) {
        engine::GameObject* puff = engine::GameObject::Instantiate(smoke, transform()->Position(),
                                                                   transform()->Rotation());
        puff->SetActive(true);
        // The puff is an object of its own and outlasts the flash, so it needs this timed removal.
        engine::GameObject::Destroy(puff, 1.0);
        ++Puffs;
    }
}

void MuzzleFlashBot::Update() {
    flashTimer += engine::Time::Delta();
    if (flashTimer > FlashLifeTime) {
        flashTimer = 0;
        gameObject()->SetActive(false);
    }
}

void MuzzleFlashBot::Shoot(engine::GameObject* flash) {
    if (!flash) return;
    // OnEnable runs on the change from inactive to active. A shot fired while the last flash still
    // shows must therefore switch it off first.
    if (flash->ActiveSelf()) flash->SetActive(false);
    flash->SetActive(true);
}

namespace {
engine::ParticleEmitter* Emitter(engine::GameObject* go, const char* material, float size, float lifetime,
                                 const engine::Color& color) {
    auto* e = go->AddComponent<engine::ParticleEmitter>();
    e->material = material;
    e->rate = 0;
    e->lifetime = lifetime;
    e->speed = 0.5f;
    e->size = size;
    e->endSizeScale = 1.5f;
    e->coneAngle = 20;
    e->color = color;
    e->maxParticles = 8;
    e->worldSpace = false;
    return e;
}
}  // namespace

engine::GameObject* MuzzleFlashBot::Build(engine::Transform* muzzle, float size) {
    if (!muzzle) return nullptr;
    engine::GameObject* go = engine::GameObject::Create("MuzzleFlash");
    go->transform()->SetParent(muzzle, false);
    // Inactive before the component is added, so that OnEnable does not count a flash before the
    // first shot.
    go->SetActive(false);
    Emitter(go, "FX/Flash", size, 0.08f, engine::Color(1.f, 0.85f, 0.5f, 1.f));
    auto* bot = go->AddComponent<MuzzleFlashBot>();
    // One puff template for every gun, made again if the world it lived in was cleared.
    static engine::Handle<engine::GameObject> smoke;
    // The handle is static but the template belongs to the world, so it is tested at every Build.
    if (!smoke.Get()) {
        engine::GameObject* t = engine::GameObject::CreateTemplate("MuzzleSmoke");
        engine::ParticleEmitter* e = Emitter(t, "FX/Smoke", 1.2f, 0.9f, engine::Color(0.55f, 0.55f, 0.55f, 0.35f));
        // Unlike the flash, the smoke emits continuously, 12 a second, for as long as its puff
        // lives.
        e->rate = 12;
        e->worldSpace = true;
        smoke = engine::Handle<engine::GameObject>(t);
    }
    bot->SmokeObj = smoke;
    return go;
}
