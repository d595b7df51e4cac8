/*
 * Collects the pylons of a hangar fighter, places a missile mount at each and switches the model
 * together with its missiles. FindMounts has to run before BuildMounts, which walks the pylon
 * lists. MakeActive then tells the mounts which missile kind to show, so it has no mounts to
 * update until both have run.
 */
#include "aircraft/HangarFighter.h"

#include "aircraft/HangarMissile.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "flow/GameManager.h"
#include "profile/GameClient.h"

namespace {
std::vector<engine::Transform*> ChildrenOf(engine::Transform* parent, const char* name) {
    std::vector<engine::Transform*> out;
    if (engine::Transform* group = parent ? parent->Find(name) : nullptr)
        for (engine::Transform* c : group->Children()) out.push_back(c);
    return out;
}
}  // namespace

void HangarFighter::FindMounts() {
    engine::Transform* model = transform()->Find("FighterModel");
    // A model without a FighterModel child is searched from its own root.
    if (!model) model = transform();
    PrimMissilesPos = ChildrenOf(model, "PrimMissilePos");
    SecondMissilesPos = ChildrenOf(model, "SecMissilePos");
}

void HangarFighter::BuildMounts() {
    auto build = [this](const std::vector<engine::Transform*>& points, std::vector<HangarMissile*>& mounts) {
        mounts.clear();
        for (engine::Transform* p : points) {
            engine::GameObject* go = engine::GameObject::Create("HangarMissile");
            go->transform()->SetParent(transform(), false);
            // The mount hangs under the fighter, not the pylon, so the pylon's world pose is
            // copied after the parent is set. It then turns with the stand.
            go->transform()->SetPositionAndRotation(p->Position(), p->Rotation());
            mounts.push_back(go->AddComponent<HangarMissile>());
        }
    };
    build(PrimMissilesPos, PrimMissiles);
    build(SecondMissilesPos, SecMissiles);
}

void HangarFighter::MakeActive(bool active) {
    if (gameObject()->ActiveSelf() != active) gameObject()->SetActive(active);
    const GameClient* c = GameManager::Client.get();
    // Without a client both ids are -1, which makes ShowMissile leave the mounts empty.
    const int prim = c ? c->missile_slot_2 : -1, sec = c ? c->missile_slot_3 : -1;
    for (HangarMissile* m : PrimMissiles)
        if (m) m->ShowMissile(prim);
    for (HangarMissile* m : SecMissiles)
        if (m) m->ShowMissile(sec);
}
