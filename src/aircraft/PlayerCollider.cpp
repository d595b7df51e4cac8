/*
 * Sorts contacts of the player's trigger volume: the bullet hook gets first claim and ends the
 * handling, otherwise a ground unit's body deals twice the player's Hitpoint.
 */
#include "aircraft/PlayerCollider.h"

#include "aircraft/Player.h"
#include "engine/scene/GameObject.h"

std::function<bool(engine::Component*)> PlayerCollider::BulletHit;

void PlayerCollider::OnTriggerEnter(engine::Component* other) {
    Player* p = Player::Me;
    if (!p || !other || p->IsDead) return;
    if (BulletHit && BulletHit(other)) return;
    const Instrument* unit = other->gameObject()->GetComponentInParent<Instrument>();
    if (unit && unit->Kind == FORCE_KIND::Ground) p->ApplyDamage(nullptr, nullptr, p->Hitpoint * 2, -1);
}
