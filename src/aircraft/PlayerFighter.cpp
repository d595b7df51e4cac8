/*
 * Binds a fighter model's named nodes to the lists and pointers the flight code drives, and
 * manages the missile copies shown on its pylons. Resolve runs at creation and must come before
 * the rest, since the camera anchors and pylon lists come from it. ShowPylonMissiles then fills
 * one copy slot per pylon, and HidePylon blanks a slot for a while using the same index.
 */
#include "aircraft/PlayerFighter.h"

#include "aircraft/FighterEffects.h"
#include "aircraft/UnitModels.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {
// A missing parent or group gives an empty list, so a model may leave out any of these groups.
std::vector<engine::Transform*> ChildrenOf(engine::Transform* parent, const char* name) {
    std::vector<engine::Transform*> out;
    if (!parent) return out;
    if (engine::Transform* group = parent->Find(name))
        for (engine::Transform* c : group->Children()) out.push_back(c);
    return out;
}
}  // namespace

void PlayerFighter::OnCreate() { Resolve(); }

void PlayerFighter::Resolve() {
    engine::Transform* root = transform();
    InitQuaternion = root->LocalRotation();
    FighterModel = root->Find("FighterModel");
    CamDefaultpos = root->Find("CamDefaultpos");
    CamSecPos = root->Find("CamSecPos");
    CamDFCPoses = ChildrenOf(root, "CamDFCPoses");
    // Without a FighterModel node the parts are looked up directly under the root.
    engine::Transform* model = FighterModel ? FighterModel : root;
    Elevators = ChildrenOf(model, "Elevators");
    FlapsL = ChildrenOf(model, "FlapsL");
    FlapsR = ChildrenOf(model, "FlapsR");
    AfterBurners = ChildrenOf(model, "AfterBurners");
    Trails = ChildrenOf(model, "Trails");
    WingL = model->Find("WingL");
    WingR = model->Find("WingR");
    TurretPos = model->Find("TurretPos");
    PrimMissilePos = ChildrenOf(model, "PrimMissilePos");
    SecMissilePos = ChildrenOf(model, "SecMissilePos");
    engine::Transform* lights = model->Find("Lights");
    Lights = lights ? lights->gameObject() : nullptr;
    // These lists grow by push_back, so a second Resolve would double their entries if they were
    // not emptied first.
    Smokes.clear();
    Fires.clear();
    Shocks.clear();
    for (engine::Transform* t : ChildrenOf(model, "Smokes")) Smokes.push_back({t->gameObject(), 1, 0});
    for (engine::Transform* t : ChildrenOf(model, "Fires")) Fires.push_back({t->gameObject(), 1, 0});
    for (engine::Transform* t : ChildrenOf(model, "Shocks")) Shocks.push_back({t->gameObject(), 0, 0});
    InitElevatorsLocalRot.clear();
    InitFlapsLLocalRot.clear();
    InitFlapsRLocalRot.clear();
    // Rest angles are stored in the order of their parts: entry i of InitElevatorsLocalRot belongs
    // to Elevators[i], and likewise for the flaps.
    for (auto* t : Elevators) InitElevatorsLocalRot.push_back(t->LocalEulerAngles());
    for (auto* t : FlapsL) InitFlapsLLocalRot.push_back(t->LocalEulerAngles());
    for (auto* t : FlapsR) InitFlapsRLocalRot.push_back(t->LocalEulerAngles());
    // A negative count cast to size_t would become a huge size, hence the clamp to 0.
    EngineMultipliers.assign(static_cast<std::size_t>(EngineMaterialCount > 0 ? EngineMaterialCount : 0), 1.f);
}

engine::Vec3 PlayerFighter::AnchorLocal(const engine::Transform* anchor) const {
    return anchor ? anchor->LocalPosition() : engine::Vec3(0, 2, -10);
}

// A model with fewer than two dogfight anchors falls back to the first one,
// then to the chase anchor.
engine::Vec3 PlayerFighter::DFCAnchorLocal(int index) const {
    // With two anchors, index 1 gives the second, while 2 or -1 falls through to the first.
    if (index >= 0 && index < static_cast<int>(CamDFCPoses.size())) return CamDFCPoses[std::size_t(index)]->LocalPosition();
    if (!CamDFCPoses.empty()) return CamDFCPoses[0]->LocalPosition();
    return AnchorLocal(CamDefaultpos);
}

void PlayerFighter::ShowPylonMissiles(int prim, int sec, int layer) {
    engine::Transform* model = FighterModel ? FighterModel : transform();
    auto hang = [&](const std::vector<engine::Transform*>& pylons, std::vector<engine::GameObject*>& copies, int id) {
        for (engine::GameObject* c : copies)
            if (c) engine::GameObject::Destroy(c);
        // One slot per pylon, null until filled, keeps copy i matched to pylon i even when nothing
        // is hung.
        copies.assign(pylons.size(), nullptr);
        if (id < 0) return;  // an empty slot hangs nothing
        for (std::size_t i = 0; i < pylons.size(); ++i) {
            engine::GameObject* c = BuildMissileDisplay(id, model);
            // The copy is built under the model, not the pylon, so it takes the pylon's world
            // pose.
            c->transform()->SetPositionAndRotation(pylons[i]->Position(), pylons[i]->Rotation());
            FighterEffects::SetLayer(c, layer);
            copies[i] = c;
        }
    };
    hang(PrimMissilePos, PrimMissiles, prim);
    hang(SecMissilePos, SecMissiles, sec);
}

void PlayerFighter::HidePylon(bool primary, int index, float seconds) {
    std::vector<engine::GameObject*>& copies = primary ? PrimMissiles : SecMissiles;
    if (index < 0 || index >= static_cast<int>(copies.size()) || !copies[static_cast<std::size_t>(index)]) return;
    engine::GameObject* c = copies[static_cast<std::size_t>(index)];
    c->SetActive(false);
    // ShowPylonMissiles may destroy this copy before the delay ends; the handle then yields null
    // and the callback does nothing.
    const engine::Handle<engine::GameObject> h(c);
    Invoke(
        [h] {
            if (engine::GameObject* g = h.Get()) g->SetActive(true);
        },
        seconds > 0 ? seconds : 0.0);
}
