/*
 * Ties collider components to one shared TriggerWorld. Enabling a collider adds its volume and
 * registers a handle under the volume id, and disabling undoes both. The pass copies shapes and
 * poses into the world, steps it and uses the registry to turn the ids in its events back into
 * components.
 */
#include "engine/physics/TriggerCollider.h"

#include <unordered_map>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

namespace {
std::unordered_map<VolumeId, Handle<TriggerCollider>>& Registry() {
    static std::unordered_map<VolumeId, Handle<TriggerCollider>> map;
    return map;
}
// Two volumes get the same owner value exactly when index and generation agree: index 1 with
// generation 2 gives 0x100000002.
uint64_t OwnerOf(const GameObject* go) {
    return (static_cast<uint64_t>(go->SlotIndex()) << 32) | go->Generation();
}
}  // namespace

TriggerWorld& TriggerCollider::SharedWorld() {
    static TriggerWorld world;
    return world;
}

std::size_t TriggerCollider::ActiveCount() { return Registry().size(); }

void TriggerCollider::OnEnable() {
    // Enabling twice must not add a second volume, since only one id is remembered for removal.
    if (volume_) return;
    volume_ = SharedWorld().Add(shape, OwnerOf(gameObject()));
    Registry()[volume_] = this;
}

void TriggerCollider::OnDisable() {
    if (!volume_) return;
    SharedWorld().Remove(volume_);
    Registry().erase(volume_);
    volume_ = 0;
}

void TriggerCollider::RunTriggerPass() {
    TriggerWorld& world = SharedWorld();
    auto& reg = Registry();
    // Dead handles are collected first, because erasing from the map inside the loop would
    // invalidate its iterator.
    std::vector<VolumeId> stale;
    for (auto& [id, h] : reg) {
        TriggerCollider* c = h.Get();
        if (!c) {
            stale.push_back(id);
            continue;
        }
        Vec3 p, s;
        Quat q;
        c->transform()->GetWorldPose(p, q, s);
        world.SetShape(id, c->shape);
        world.SetPose(id, p, q, s);
    }
    for (VolumeId id : stale) {
        world.Remove(id);
        reg.erase(id);
    }
    const std::vector<TriggerEnter> events = world.Step();  // copied: handlers may add or remove volumes
    for (const TriggerEnter& e : events) {
        // Looked up anew for each event, as a handler called earlier in this loop may have
        // disabled either collider.
        auto ia = reg.find(e.a), ib = reg.find(e.b);
        if (ia == reg.end() || ib == reg.end()) continue;
        TriggerCollider* a = ia->second.Get();
        TriggerCollider* b = ib->second.Get();
        if (!a || !b) continue;
        a->gameObject()->SendTriggerEnter(b);
        // The first handler may have destroyed either side, so both are checked again.
        if (b->IsAlive() && a->IsAlive()) b->gameObject()->SendTriggerEnter(a);
    }
}

}  // namespace engine

namespace engine {
void RunTriggerPass() { TriggerCollider::RunTriggerPass(); }
}  // namespace engine
