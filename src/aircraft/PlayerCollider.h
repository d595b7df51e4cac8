#pragma once
// The player's contact volume: a bullet runs its hit on the player; a ground
// or naval unit's body kills it.
#include <functional>

#include "engine/scene/Component.h"

class PlayerCollider : public engine::Behaviour {
public:
    // Runs a bullet's hit routine against the player; false when `other` is no bullet.
    static std::function<bool(engine::Component* other)> BulletHit;
    void OnTriggerEnter(engine::Component* other) override;
};
