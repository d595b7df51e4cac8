#pragma once
// The flash at a gun's muzzle: shown again for every shot (the gun
// re-activates its object), turned a random way about the barrel, now and
// then leaving a puff of smoke, and gone after FlashLifeTime.
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class ParticleEmitter;
class Transform;
}  // namespace engine

class MuzzleFlashBot : public engine::Behaviour {
public:
    float FlashLifeTime = 0.1f;
    engine::Handle<engine::GameObject> SmokeObj;  // template of the puff (none: no smoke)
    float flashTimer = 0;
    int Flashes = 0, Puffs = 0;

    void OnEnable() override;
    void Update() override;

    // A flash object below a muzzle (inactive until the first shot).
    static engine::GameObject* Build(engine::Transform* muzzle, float size);
    // Shows it again for a shot (nothing for none).
    static void Shoot(engine::GameObject* flash);
};
