/*
 * Looks up a fighter's parts by child name below its root, swaps the body material by quality
 * level and silences the damage effects at creation. OnCreate calls Resolve before it touches
 * AllSmokes, because Resolve fills that list. ApplyQuality likewise depends on the MeshRenderers
 * list from Resolve, which is picked by comparing materials, so MatHQ and MatLQ have to be set
 * before Resolve runs.
 */
#include "aircraft/FighterRig.h"

#include "engine/scene/GameObject.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"
#include "services/TarvikDebug.h"

using engine::GameObject;
using engine::Transform;

namespace {
std::vector<Transform*> ChildrenOf(Transform* group) {
    return group ? group->Children() : std::vector<Transform*>{};
}

template <class T>
std::vector<T*> ComponentsUnder(Transform* group) {
    return group ? group->gameObject()->GetComponentsInChildren<T>(true) : std::vector<T*>{};
}

void CollectMaterials(Transform* group, std::vector<engine::MaterialPtr>& out) {
    for (auto* r : ComponentsUnder<engine::MeshRenderer>(group))
        if (r->SharedMaterial()) out.push_back(r->SharedMaterial());
}
}  // namespace

bool FighterRig::Resolve(std::string* missing) {
    Transform* root = transform();
    std::string lack;
    // Passes the pointer through even when it is null, so the lookup goes on and one call reports
    // all the missing names, joined by commas.
    auto need = [&](Transform* t, const char* name) {
        if (!t) lack += std::string(lack.empty() ? "" : ", ") + name;
        return t;
    };
    FighterModel = need(root->Find("FighterModel"), "FighterModel");
    CamDefaultpos = need(root->Find("CamDefaultpos"), "CamDefaultpos");
    CamSecPos = need(root->Find("CamSecPos"), "CamSecPos");
    CamDFCPoses[0] = need(root->Find("CamDFCPoses/0"), "CamDFCPoses/0");
    CamDFCPoses[1] = need(root->Find("CamDFCPoses/1"), "CamDFCPoses/1");
    Transform* m = FighterModel;
    // Without FighterModel this gives null, so the required parts below it are reported as missing
    // too.
    auto part = [&](const char* path) { return m ? m->Find(path) : nullptr; };
    TurretPos = need(part("TurretPos"), "TurretPos");
    PrimMissilePos = ChildrenOf(need(part("PrimMissilePos"), "PrimMissilePos"));
    SecMissilePos = ChildrenOf(need(part("SecMissilePos"), "SecMissilePos"));
    Elevators = ChildrenOf(need(part("Elevators"), "Elevators"));
    FlapsL = ChildrenOf(need(part("FlapsL"), "FlapsL"));
    FlapsR = ChildrenOf(need(part("FlapsR"), "FlapsR"));
    // The wing pivots skip need(), so a model without them still resolves.
    WingL = part("WingL");
    WingR = part("WingR");
    Trails = ComponentsUnder<engine::TrailRenderer>(m);
    Transform* lights = need(part("Lights"), "Lights");
    Lights = lights ? lights->gameObject() : nullptr;
    Smokes = ComponentsUnder<engine::ParticleEmitter>(need(part("Smokes"), "Smokes"));
    Fires = ComponentsUnder<engine::ParticleEmitter>(need(part("Fires"), "Fires"));
    AllSmokes = Smokes;
    AllSmokes.insert(AllSmokes.end(), Fires.begin(), Fires.end());
    Shocks = ComponentsUnder<engine::ParticleEmitter>(need(part("Shocks"), "Shocks"));
    Transform* burners = need(part("AfterBurners"), "AfterBurners");
    AfterBurners = ChildrenOf(burners);
    // CollectMaterials appends, so a second Resolve would double these lists if they were not
    // emptied first.
    EngineMaterials.clear();
    AfterBurnMaterials.clear();
    CollectMaterials(need(part("Nozzles"), "Nozzles"), EngineMaterials);
    CollectMaterials(burners, AfterBurnMaterials);
    MeshRenderers.clear();
    // Matching either material keeps the list right when Resolve runs again after ApplyQuality has
    // put on MatLQ. Without MatHQ the list stays empty.
    for (auto* r : ComponentsUnder<engine::MeshRenderer>(m))
        if (MatHQ && (r->SharedMaterial() == MatHQ || r->SharedMaterial() == MatLQ)) MeshRenderers.push_back(r);
    if (Trails.empty()) need(nullptr, "Trails");
    if (missing) *missing = lack;
    return lack.empty();
}

void FighterRig::ApplyQuality(int qualityLevel) {
    // Quality 0 takes MatLQ and any other level takes MatHQ; when the chosen one is null the
    // renderers keep what they have.
    const engine::MaterialPtr& mat = qualityLevel == 0 ? MatLQ : MatHQ;
    if (!mat) return;
    for (auto* r : MeshRenderers) r->SetSharedMaterial(mat);
}

void FighterRig::OnCreate() {
    std::string missing;
    if (!Resolve(&missing)) TarvikDebug::LogWarning("Fighter model " + gameObject()->Name() + " lacks " + missing);
    for (auto* e : AllSmokes) e->SetRateMultiplier(0.f);
}
