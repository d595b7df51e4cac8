/*
 * Gathers the parts of a fighter model by their names in the transform tree and keeps them as
 * fields. OnCreate runs Resolve, which refills the part lists, records the present angles of the
 * control surfaces and reports what it did not find; a missing part leaves a null or an empty
 * list. ApplyQuality, the camera anchors and the pylon missiles work from what Resolve stored, so
 * they depend on it having run.
 */
#include "aircraft/Fighter.h"

#include <algorithm>

#include "aircraft/FighterEffects.h"
#include "aircraft/UnitModels.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"
#include "services/TarvikDebug.h"

using engine::Transform;

namespace {
std::vector<Transform*> ChildrenOf(Transform* group) { return group ? group->Children() : std::vector<Transform*>{}; }

template <class T>
std::vector<T*> ComponentsUnder(Transform* group) {
    return group ? group->gameObject()->GetComponentsInChildren<T>(true) : std::vector<T*>{};
}

// One entry is added per renderer, so a material shared by two renderers appears twice.
void CollectMaterials(Transform* group, std::vector<engine::MaterialPtr>& out) {
    for (auto* r : ComponentsUnder<engine::MeshRenderer>(group))
        if (r->SharedMaterial()) out.push_back(r->SharedMaterial());
}
}  // namespace

void Fighter::OnCreate() {
    // Resolve stands first in the condition below because it must run whatever FighterRow is; the
    // row decides just whether a lack is logged.
    std::string missing;
    // A model without art has only the parts the flight moves; only a template's copy must have them all.
    if (!Resolve(&missing) && FighterRow >= 0)
        TarvikDebug::LogWarning("Fighter model " + gameObject()->Name() + " lacks " + missing);
    // AllSmokes holds the smoke and fire emitters, which start with a rate of zero; the shocks are
    // not in it.
    for (auto* e : AllSmokes) e->SetRateMultiplier(0.f);
}

bool Fighter::Resolve(std::string* missing) {
    Transform* root = transform();
    std::string lack;
    // Passes the transform through and notes its name when it is null, so a lookup and its check
    // fit in one expression. If TurretPos and Lights are missing, the text reads "TurretPos,
    // Lights".
    auto need = [&](Transform* t, const char* name) {
        if (!t) lack += std::string(lack.empty() ? "" : ", ") + name;
        return t;
    };
    InitQuaternion = root->LocalRotation();
    FighterModel = need(root->Find("FighterModel"), "FighterModel");
    CamDefaultpos = need(root->Find("CamDefaultpos"), "CamDefaultpos");
    CamSecPos = need(root->Find("CamSecPos"), "CamSecPos");
    CamDFCPoses = ChildrenOf(root->Find("CamDFCPoses"));
    need(root->Find("CamDFCPoses/0"), "CamDFCPoses/0");
    need(root->Find("CamDFCPoses/1"), "CamDFCPoses/1");
    Transform* m = FighterModel ? FighterModel : root;
    auto group = [&](const char* name) { return need(m->Find(name), name); };
    TurretPos = group("TurretPos");
    PrimMissilePos = ChildrenOf(group("PrimMissilePos"));
    SecMissilePos = ChildrenOf(group("SecMissilePos"));
    Elevators = ChildrenOf(group("Elevators"));
    FlapsL = ChildrenOf(group("FlapsL"));
    FlapsR = ChildrenOf(group("FlapsR"));
    // The wings are looked up without need, so a model lacking them still counts as complete.
    WingL = m->Find("WingL");
    WingR = m->Find("WingR");
    Trails = ComponentsUnder<engine::TrailRenderer>(m);
    Transform* lights = group("Lights");
    Lights = lights ? lights->gameObject() : nullptr;
    // These lists grow by push_back, so they are emptied first; a second Resolve would otherwise
    // double them.
    Smokes.clear();
    Fires.clear();
    Shocks.clear();
    AllSmokes.clear();
    auto effect = [](Transform* t) { return t->gameObject()->GetComponent<engine::ParticleEmitter>(); };
    for (Transform* t : ChildrenOf(group("Smokes"))) Smokes.push_back({t->gameObject(), effect(t), 1, 0});
    for (Transform* t : ChildrenOf(group("Fires"))) Fires.push_back({t->gameObject(), effect(t), 1, 0});
    for (Transform* t : ChildrenOf(group("Shocks"))) Shocks.push_back({t->gameObject(), effect(t), 0, 0});
    for (const auto* list : {&Smokes, &Fires})
        for (const SmokeEffect& s : *list)
            if (s.emitter) AllSmokes.push_back(s.emitter);
    Transform* burners = group("AfterBurners");
    AfterBurners = ChildrenOf(burners);
    EngineMaterials.clear();
    AfterBurnMaterials.clear();
    CollectMaterials(group("Nozzles"), EngineMaterials);
    CollectMaterials(burners, AfterBurnMaterials);
    // Only renderers wearing one of the two quality materials are kept, so ApplyQuality leaves the
    // rest alone. MatHQ must be set before Resolve runs, or the list stays empty.
    MeshRenderers.clear();
    for (auto* r : ComponentsUnder<engine::MeshRenderer>(m))
        if (MatHQ && (r->SharedMaterial() == MatHQ || r->SharedMaterial() == MatLQ)) MeshRenderers.push_back(r);
    if (Trails.empty()) need(nullptr, "Trails");
    // The angles are read from the present pose and stored in the order of the part lists. Calling
    // Resolve while a surface is deflected would record the deflection as its initial angle.
    InitElevatorsLocalRot.clear();
    InitFlapsLLocalRot.clear();
    InitFlapsRLocalRot.clear();
    for (auto* t : Elevators) InitElevatorsLocalRot.push_back(t->LocalEulerAngles());
    for (auto* t : FlapsL) InitFlapsLLocalRot.push_back(t->LocalEulerAngles());
    for (auto* t : FlapsR) InitFlapsRLocalRot.push_back(t->LocalEulerAngles());
    // At least one multiplier exists even when no engine material was found.
    EngineMultipliers.assign(std::max<std::size_t>(1, EngineMaterials.size()), 1.f);
    if (missing) *missing = lack;
    return lack.empty();
}

void Fighter::ApplyQuality(int qualityLevel) {
    // Level 0 takes MatLQ and every other level MatHQ, negative ones included; when the chosen one
    // is null the renderers keep what they have.
    const engine::MaterialPtr& mat = qualityLevel == 0 ? MatLQ : MatHQ;
    if (!mat) return;
    for (auto* r : MeshRenderers) r->SetSharedMaterial(mat);
}

void Fighter::UseStandInTuning() {
    PitchSpeed = 1.2f;
    RotSpeed = 0.012f;
    PitchExaggeration = 1;
    RollExaggeration = 20;
    Acceleration = 3;
    BrakeAcc = 20;
    MaxElevatorAngle = 10;
    MaxFlapsAngle = 10;
}

engine::Vec3 Fighter::AnchorLocal(const engine::Transform* anchor) const {
    return anchor ? anchor->LocalPosition() : engine::Vec3(0, 2, -10);
}

// A model with fewer than two dogfight anchors falls back to the first one,
// then to the chase anchor.
engine::Vec3 Fighter::DFCAnchorLocal(int index) const {
    if (index >= 0 && index < static_cast<int>(CamDFCPoses.size()))
        return CamDFCPoses[std::size_t(index)]->LocalPosition();
    if (!CamDFCPoses.empty()) return CamDFCPoses[0]->LocalPosition();
    return AnchorLocal(CamDefaultpos);
}

void Fighter::ShowPylonMissiles(int prim, int sec, int layer) {
    engine::Transform* model = FighterModel ? FighterModel : transform();
    auto hang = [&](const std::vector<engine::Transform*>& pylons, std::vector<engine::GameObject*>& copies, int id) {
        for (engine::GameObject* c : copies)
            if (c) engine::GameObject::Destroy(c);
        // The copies run parallel to the pylons, with null where nothing hangs, so HidePylon can
        // use a pylon's index directly. The old ones were destroyed above, so a negative id just
        // clears the pylons.
        copies.assign(pylons.size(), nullptr);
        if (id < 0) return;  // an empty slot hangs nothing
        for (std::size_t i = 0; i < pylons.size(); ++i) {
            engine::GameObject* c = BuildMissileDisplay(id, model);
            c->transform()->SetPositionAndRotation(pylons[i]->Position(), pylons[i]->Rotation());
            FighterEffects::SetLayer(c, layer);
            copies[i] = c;
        }
    };
    hang(PrimMissilePos, PrimMissiles, prim);
    hang(SecMissilePos, SecMissiles, sec);
}

void Fighter::HidePylon(bool primary, int index, float seconds) {
    std::vector<engine::GameObject*>& copies = primary ? PrimMissiles : SecMissiles;
    if (index < 0 || index >= static_cast<int>(copies.size()) || !copies[static_cast<std::size_t>(index)]) return;
    engine::GameObject* c = copies[static_cast<std::size_t>(index)];
    c->SetActive(false);
    // ShowPylonMissiles may destroy the copy before the delay ends, so the callback holds a handle
    // and checks it instead of keeping a raw pointer.
    const engine::Handle<engine::GameObject> h(c);
    Invoke(
        [h] {
            if (engine::GameObject* g = h.Get()) g->SetActive(true);
        },
        seconds > 0 ? seconds : 0.0);
}
