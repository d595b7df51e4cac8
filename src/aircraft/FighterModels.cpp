/*
 * Turns the rows of fighters.json into object trees and registers each as a player template and an
 * AI template. RegisterFighterTemplates drives it: LoadShapes reads and clamps the rows, BuildJet
 * makes the geometry in model space, and the two build functions cut that into nodes, moving
 * hinged parts into their pivot's frame. The player model keeps its surfaces separate so they can
 * move, while the AI skin merges them into one mesh per detail level. The list behind Names is
 * filled during registration, and its size decides which rows the lookup functions treat as having
 * a model.
 */
#include "aircraft/FighterModels.h"

#include <set>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "aircraft/Fighter.h"
#include "aircraft/JetGeometry.h"
#include "aircraft/LowPoly.h"
#include "aircraft/ModelNode.h"
#include "aircraft/UnitModels.h"
#include "engine/base/Assets.h"
#include "engine/platform/FileOps.h"
#include "engine/render/MeshLods.h"
#include "engine/render/Shader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Prefab.h"
#include "engine/world/MeshLibrary.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"
#include "engine/world/WorldComponents.h"
#include "services/TarvikDebug.h"
#include "engine/base/JsonDepth.h"

using engine::Color;
using engine::GameObject;
using engine::MaterialPtr;
using engine::Mat4;
using engine::Quat;
using engine::QuatUtil;
using engine::Vec3;
using models::Node;
using nlohmann::json;

namespace {
// Holds one display name per registered row, indexed by row. Until registration it is empty, which
// FighterShapeCount takes as nothing built yet.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

// A single entry that is not a number rejects the whole colour, even past the third; numeric
// extras are ignored.
Color ReadColor(const json& j, Color fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    for (auto& v : j)
        if (!v.is_number()) return fallback;
    return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// Overwrites just the fields whose key is present with the right type, so whatever the caller put
// in the shape serves as the default.
void ReadShape(const json& j, FighterShape& s) {
    auto num = [&](const json& o, const char* k, float& out) {
        if (auto it = o.find(k); it != o.end() && it->is_number()) out = it->get<float>();
    };
    auto str = [&](const char* k, std::string& out) {
        if (auto it = j.find(k); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    str("name", s.name);
    str("wing", s.wing);
    str("tail", s.tail);
    if (auto it = j.find("canards"); it != j.end() && it->is_boolean()) s.canards = it->get<bool>();
    // The count goes through a float because num writes floats. The fraction is cut before
    // clamping: 1.9 becomes 1, and 5 becomes 2.
    float engines = float(s.engines);
    num(j, "engines", engines);
    s.engines = std::clamp(int(engines), 1, 2);
    num(j, "length", s.length);
    num(j, "radius", s.radius);
    num(j, "span", s.span);
    num(j, "rootChord", s.rootChord);
    num(j, "tipChord", s.tipChord);
    num(j, "sweep", s.sweep);
    s.length = std::clamp(s.length, 4.f, 40.f);
    s.radius = std::clamp(s.radius, 0.2f, 3.f);
    s.span = std::clamp(s.span, 2.f, 40.f);
    s.sweep = std::clamp(s.sweep, -30.f, 75.f);
    if (auto it = j.find("paint"); it != j.end()) s.paint = ReadColor(*it, s.paint);
    if (auto it = j.find("accent"); it != j.end()) s.accent = ReadColor(*it, s.accent);
    if (auto it = j.find("tuning"); it != j.end() && it->is_object()) {
        const json& t = *it;
// The JSON key is the field's own name, so an entry added to the tuning list needs a float of that
// name in both FighterShape and Fighter.
#define SKYLANCE_READ_TUNING(field) num(t, #field, s.field);
        SKYLANCE_FIGHTER_TUNING(SKYLANCE_READ_TUNING)
#undef SKYLANCE_READ_TUNING
    }
}

// Returns at least one shape in every case, which is what lets row 0 serve as the fallback.
std::vector<FighterShape> LoadShapes() {
    std::vector<FighterShape> shapes;
    const std::string path = engine::AssetPath("models/fighters.json");
    std::string text;
    const bool read = engine::fileops::ReadAll(path, text);
    json doc = engine::ParseOutsideJson<json>(text);
    // The order matters: contains is false for anything but an object, so the indexing after it is
    // reached only on an object that has the key.
    if (!read || doc.is_discarded() || !doc.contains("fighters") || !doc["fighters"].is_array()) {
        TarvikDebug::LogError("Fighter models: fighters.json missing or malformed, building one default fighter");
        return {FighterShape{}};
    }
    for (const json& f : doc["fighters"]) {
        if (!f.is_object()) continue;
        FighterShape s;
        // The row is the position among accepted entries, not in the file: with an object, a
        // number and an object, the second object becomes row 1.
        s.row = int(shapes.size());
        ReadShape(f, s);
        shapes.push_back(s);
    }
    if (shapes.empty()) shapes.push_back(FighterShape{});
    return shapes;
}

// ---- building objects ----

engine::MeshRenderer* Draw(GameObject* go, engine::MeshPtr mesh, MaterialPtr mat) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    // The detail levels are built before the mesh pointer is moved into the renderer; afterwards
    // it would be null. A null mesh gets an empty list.
    std::vector<engine::MeshLod> lods = mesh ? engine::MeshLods::Build(*mesh) : std::vector<engine::MeshLod>{};
    r->SetMesh(std::move(mesh));
    r->SetLods(std::move(lods));
    r->SetSharedMaterial(std::move(mat));
    return r;
}

// The part's mesh moved into the frame of an object at (pivot, rot).
engine::MeshPtr LocalMesh(const engine::Mesh& model, const Vec3& pivot, const Quat& rot, const std::string& name) {
    // Undoes the node's placement in advance, so that the node's own transform puts each vertex
    // back where it was modelled. With pivot (2, 0, 0) and no rotation, a vertex at (3, 0, 0) is
    // stored as (1, 0, 0).
    Mat4 toLocal = glm::inverse(glm::translate(Mat4(1.f), pivot) * glm::mat4_cast(rot));
    auto m = std::make_shared<engine::Mesh>();
    m->Append(model, toLocal);
    m->name = name;
    m->Touch();
    return m;
}

// One set is shared by all fighter models, so an edit to one of these materials shows on each
// model that has not taken its own instance.
struct SharedMats {
    MaterialPtr engine, afterBurner, glass, navRed, navGreen, navWhite;
};

SharedMats MakeShared() {
    SharedMats m;
    m.engine = engine::Materials::Unlit(Color(1.f, 0.55f, 0.2f), "Engine");
    m.engine->SetFloat("_Scroll2X", 0.f);
    m.engine->SetFloat("_MMultiplier", 1.f);
    m.afterBurner = engine::Materials::Additive(engine::Textures::Solid(255, 255, 255), Color(0.5f, 0.26f, 0.1f, 0.5f), "AfterBurner");
    m.afterBurner->SetColor("_TintColor", Color(0.5f, 0.26f, 0.1f, 0.5f));
    m.afterBurner->twoSided = true;
    m.glass = engine::Materials::Lit(Color(0.12f, 0.2f, 0.32f), "Canopy");
    m.glass->SetFloat("_Shininess", 90.f);
    m.glass->SetFloat("_SpecStrength", 1.f);
    m.navRed = engine::Materials::Unlit(Color(1.f, 0.15f, 0.1f), "NavRed");
    m.navGreen = engine::Materials::Unlit(Color(0.1f, 1.f, 0.3f), "NavGreen");
    m.navWhite = engine::Materials::Unlit(Color(1.f, 1.f, 0.95f), "NavWhite");
    engine::MeshLibrary::RegisterMaterial("Mat/Engine", m.engine);
    engine::MeshLibrary::RegisterMaterial("Mat/AfterBurner", m.afterBurner);
    engine::MeshLibrary::RegisterMaterial("Mat/Canopy", m.glass);
    return m;
}

// Lifetimes spread by 40 percent of the base, so 2.2 s gets a spread of 0.88 s. The cap of 300
// leaves room for the damage smoke, which at 40 a second has about 88 particles alive.
engine::ParticleEmitter* Emitter(GameObject* go, float rate, float life, float speed, float size, Color c, bool world) {
    auto* e = go->AddComponent<engine::ParticleEmitter>();
    e->rate = rate;
    e->lifetime = life;
    e->lifetimeSpread = life * 0.4f;
    e->speed = speed;
    e->size = size;
    e->color = c;
    e->worldSpace = world;
    e->maxParticles = 300;
    return e;
}

// The positions are read in the frame of the node that holds the trail: model space under the
// Trails group, pivot space when a wing is passed as parent. The group is made in both cases,
// though it stays empty when both wings are given.
void AddTrails(GameObject* parent, const Vec3& left, const Vec3& right, GameObject* leftParent = nullptr,
               GameObject* rightParent = nullptr) {
    GameObject* group = Node(parent, "Trails");
    for (int side = 0; side < 2; ++side) {
        GameObject* owner = side ? (rightParent ? rightParent : group) : (leftParent ? leftParent : group);
        GameObject* t = Node(owner, side ? "TrailR" : "TrailL", side ? right : left);
        auto* tr = t->AddComponent<engine::TrailRenderer>();
        tr->time = 0.7f;
        tr->startWidth = 0.18f;
        tr->endWidth = 0.02f;
        tr->startColor = Color(1.f, 1.f, 1.f, 0.35f);
        tr->endColor = Color(1.f, 1.f, 1.f, 0.f);
        tr->minVertexDistance = 0.8f;
    }
}

void AddAfterBurners(GameObject* parent, const JetParts& j, const SharedMats& mats, float length) {
    GameObject* group = Node(parent, "AfterBurners");
    engine::Mesh cone;
    // The cone is one unit long, so the y scale set below is the flame's length. One mesh serves
    // all nozzles.
    lowpoly::Frustum(cone, Vec3(0.f), 1.f, j.nozzleRadius * 0.85f, j.nozzleRadius * 0.12f, 10, Color(1, 1, 1));
    // Authored along +z, turned onto +y: the flame grows with the y scale.
    auto flame = std::make_shared<engine::Mesh>();
    flame->Append(cone, glm::rotate(Mat4(1.f), glm::radians(-90.f), Vec3(1, 0, 0)));
    flame->name = "AfterBurnerFlame";
    flame->Touch();
    const Quat back = QuatUtil::Euler(-90.f, 0.f, 0.f);  // local +y points backwards
    for (std::size_t i = 0; i < j.nozzles.size(); ++i) {
        // The flame starts 0.55 behind the nozzle point, just clear of the glow disc, which
        // BuildPlayerFighter places from 0.50 to 0.54 behind it.
        GameObject* ab = Node(group, "AfterBurner" + std::to_string(i), j.nozzles[i] - Vec3(0, 0, 0.55f), back);
        ab->transform()->SetLocalScale(Vec3(1.f, length, 1.f));
        Draw(ab, flame, mats.afterBurner);
    }
}

struct BuiltJet {
    JetParts parts;
    MaterialPtr hq, lq;
};

// Builds the tree whose node names Fighter looks up, so renaming a node here breaks that lookup.
// The caller owns the returned root and destroys it after registering.
GameObject* BuildPlayerFighter(const FighterShape& s, const SharedMats& mats, BuiltJet& out) {
    JetParts j = BuildJet(s, 8);
    const std::string base = "Fighter" + std::to_string(s.row);
    // The quality pair differs in its highlights: the low material has its specular strength at 0.
    // The parts start on the high one, and Fighter::ApplyQuality swaps them.
    MaterialPtr hq = engine::Materials::Lit(Color(0.85f, 0.85f, 0.85f), base + "/MatHQ");
    hq->SetFloat("_Shininess", 40.f);
    hq->SetFloat("_SpecStrength", 0.45f);
    MaterialPtr lq = engine::Materials::Lit(Color(0.85f, 0.85f, 0.85f), base + "/MatLQ");
    lq->SetFloat("_SpecStrength", 0.f);
    engine::MeshLibrary::RegisterMaterial(base + "/MatHQ", hq);
    engine::MeshLibrary::RegisterMaterial(base + "/MatLQ", lq);

    GameObject* root = Node(nullptr, PlayerFighterTemplateName(s.row));
    auto* rig = root->AddComponent<Fighter>();
#define SKYLANCE_COPY_TUNING(field) rig->field = s.field;
    SKYLANCE_FIGHTER_TUNING(SKYLANCE_COPY_TUNING)
#undef SKYLANCE_COPY_TUNING
    rig->texCockpit = "Cockpit/" + s.name;
    rig->ModelName = s.name;
    rig->FighterRow = s.row;
    rig->MatHQ = hq;
    rig->MatLQ = lq;

    GameObject* model = Node(root, "FighterModel");
    Draw(Node(model, "Body"), lowpoly::Finish(j.body, (base + "/Body").c_str()), hq);
    Draw(Node(model, "Canopy"), lowpoly::Finish(j.canopy, (base + "/Canopy").c_str()), mats.glass);

    // Hinged surfaces: the object's local z is the hinge (it runs along x).
    const Quat hinge = QuatUtil::Euler(0.f, 90.f, 0.f);
    // Node and mesh get the same pivot and hinge rotation. They cancel at rest, so the surface
    // lies where it was modelled, and turning the node about its local z swings it around the
    // hinge line.
    auto surfaces = [&](const char* group, const std::vector<JetSurface>& list, const char* prefix) {
        GameObject* g = Node(model, group);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string n = prefix + std::to_string(i);
            Draw(Node(g, n, list[i].pivot, hinge), LocalMesh(list[i].mesh, list[i].pivot, hinge, base + "/" + n), hq);
        }
    };
    surfaces("Elevators", j.elevators, "Elevator");
    surfaces("FlapsL", j.flapsL, "FlapL");
    surfaces("FlapsR", j.flapsR, "FlapR");
    GameObject* wingL = nullptr;
    GameObject* wingR = nullptr;
    if (j.swing) {
        // The left pivot sits at yaw 90 in the middle sweep, the right at 0.
        const Quat lRot = QuatUtil::Euler(0.f, 90.f, 0.f), rRot = QuatUtil::Identity();
        wingL = Node(model, "WingL", j.wingL.pivot, lRot);
        wingR = Node(model, "WingR", j.wingR.pivot, rRot);
        // The panel hangs below the pivot with its mesh in the pivot's frame, so yawing the pivot
        // sweeps the wing about its root.
        Draw(Node(wingL, "Panel"), LocalMesh(j.wingL.mesh, j.wingL.pivot, lRot, base + "/WingL"), hq);
        Draw(Node(wingR, "Panel"), LocalMesh(j.wingR.mesh, j.wingR.pivot, rRot, base + "/WingR"), hq);
    }
    // Engine glow discs.
    GameObject* nozzles = Node(model, "Nozzles");
    for (std::size_t i = 0; i < j.nozzles.size(); ++i) {
        engine::Mesh disc;
        lowpoly::Frustum(disc, Vec3(0, 0, -0.04f), 0.04f, j.nozzleRadius * 0.85f, j.nozzleRadius * 0.85f, 10, Color(1, 1, 1));
        Draw(Node(nozzles, "Nozzle" + std::to_string(i), j.nozzles[i] - Vec3(0, 0, 0.5f)),
             lowpoly::Finish(disc, (base + "/Nozzle").c_str()), mats.engine);
    }
    AddAfterBurners(model, j, mats, 2.5f * s.AfterBurnerScale);
    if (j.swing) {
        const Quat lRot = QuatUtil::Euler(0.f, 90.f, 0.f);
        // The tip needs the same change of frame as the panel mesh. With the left pivot at yaw 90,
        // an offset of (-4, 0, 0) becomes (0, 0, -4); the right pivot has no rotation, so
        // subtracting is enough.
        const Vec3 tipLLocal = glm::inverse(lRot) * (j.tipL - j.wingL.pivot);
        AddTrails(model, tipLLocal, j.tipR - j.wingR.pivot, wingL, wingR);
    } else {
        AddTrails(model, j.tipL, j.tipR);
    }
    // Navigation lights, shown at night.
    GameObject* lights = Node(model, "Lights");
    engine::MeshPtr bulb = engine::MeshBuilder::Sphere(0.16f, 8, 6);
    // The lights do not hang under the wing pivots, so on a swing-wing model they sit beside the
    // body, where sweeping cannot leave them behind. A radius of 1 puts them at x -1.9 and 1.9.
    // Fixed wings carry them at the tips.
    const Vec3 navL = j.swing ? Vec3(-s.radius * 1.9f, -0.25f * s.radius, j.wingL.pivot.z) : j.tipL;
    Draw(Node(lights, "NavL", navL), bulb, mats.navRed);
    Draw(Node(lights, "NavR", Vec3(-navL.x, navL.y, navL.z)), bulb, mats.navGreen);
    Draw(Node(lights, "Tail", j.finTop), bulb, mats.navWhite);
    lights->SetActive(false);
    // Damage smoke and fire (the flight's smoke rate is the emitters' rate multiplier).
    const Vec3 rear = Vec3(0.f, 0.2f, -0.45f * s.length);
    Emitter(Node(Node(model, "Smokes"), "Smoke0", rear, QuatUtil::Euler(0, 180, 0)), 40.f, 2.2f, 2.f, 2.2f,
            Color(0.35f, 0.35f, 0.36f, 0.5f), true);
    Emitter(Node(Node(model, "Fires"), "Fire0", rear + Vec3(0, 0, 1.f), QuatUtil::Euler(0, 180, 0)), 50.f, 0.5f, 3.f,
            1.4f, Color(1.f, 0.5f, 0.15f, 0.9f), true);
    // Shock cones behind the wing roots; their rate is driven by the flight.
    GameObject* shocks = Node(model, "Shocks");
    for (int side = 0; side < 2; ++side) {
        // The base rate is 0, so nothing shows until FighterEffects passes on a rate. The
        // particles live in local space and stay with the aircraft, unlike the smoke and fire,
        // which are left behind in the world.
        auto* e = Emitter(Node(shocks, side ? "ShockR" : "ShockL", Vec3((side ? 1.f : -1.f) * s.radius * 1.1f, 0.3f, -0.05f * s.length),
                               QuatUtil::Euler(0, 180, 0)),
                          0.f, 0.12f, 4.f, 1.6f, Color(1, 1, 1, 0.4f), false);
        e->coneAngle = 10.f;
    }
    Node(model, "TurretPos", j.turret);
    GameObject* prim = Node(model, "PrimMissilePos");
    for (std::size_t i = 0; i < j.prim.size(); ++i) Node(prim, std::to_string(i), j.prim[i]);
    GameObject* sec = Node(model, "SecMissilePos");
    for (std::size_t i = 0; i < j.sec.size(); ++i) Node(sec, std::to_string(i), j.sec[i]);
    // Camera anchors on the root: the evasive roll of FighterModel does not spin them.
    const float L = s.length;
    // The anchors scale with the model: a length of 20 puts this one 5.9 up and 31 behind, and the
    // two dogfight anchors 5 to either side, 3.6 up and 24 behind.
    Node(root, "CamDefaultpos", Vec3(0.f, 0.22f * L + 1.5f, -1.55f * L));
    Node(root, "CamSecPos", Vec3(0.f, s.radius * 0.95f, 0.2f * L));
    GameObject* dfc = Node(root, "CamDFCPoses");
    Node(dfc, "0", Vec3(0.25f * L, 0.18f * L, -1.2f * L));
    Node(dfc, "1", Vec3(-0.25f * L, 0.18f * L, -1.2f * L));

    // This empties j, so it has to stay after the last read of the parts.
    out.parts = std::move(j);
    out.hq = hq;
    out.lq = lq;
    return root;
}

// Merges body, canopy, surfaces and wings into one mesh per level, so nothing on this model
// deflects or sweeps. Each level has its own material, and with it its own "_Burn" value.
GameObject* BuildAISkin(const FighterShape& s, const SharedMats& mats) {
    const std::string base = "AIFighter" + std::to_string(s.row);
    GameObject* root = Node(nullptr, AIFighterSkinTemplateName(s.row));
    GameObject* lods = Node(root, "MainBodyLods");
    for (int lod = 0; lod < 2; ++lod) {
        JetParts j = BuildJet(s, lod ? 5 : 8);
        engine::Mesh all = j.body;
        const Color glass(0.12f, 0.2f, 0.32f);
        // The merged mesh is drawn with a single material, so the canopy's tint is passed in as a
        // colour while it is appended.
        all.Append(j.canopy, Mat4(1.f), &glass);
        for (auto* list : {&j.elevators, &j.flapsL, &j.flapsR})
            for (auto& surf : *list) all.Append(surf.mesh);
        if (j.swing) {
            all.Append(j.wingL.mesh);
            all.Append(j.wingR.mesh);
        }
        MaterialPtr mat = engine::Materials::Lit(Color(1, 1, 1), base + "/Body");
        mat->SetFloat("_Burn", 0.f);
        mat->SetFloat("_Shininess", 30.f);
        mat->SetFloat("_SpecStrength", lod ? 0.f : 0.35f);
        GameObject* go = Node(lods, "LOD" + std::to_string(lod));
        Draw(go, lowpoly::Finish(all, (base + "/LOD" + std::to_string(lod)).c_str()), mat);
        if (lod) go->SetActive(false);
        // Flames, trails and hit volume are made once and hang on the root, so they stay when the
        // active level changes. The wing tips are in model space here, since the wings are part of
        // the body mesh.
        if (!lod) {
            AddAfterBurners(root, j, mats, 2.5f * s.AfterBurnerScale);
            AddTrails(root, j.tipL, j.tipR);
            GameObject* hit = Node(root, "HitVolume");
            // No mesh is attached; the scale alone carries the size. Span 10, radius 1 and length
            // 15 give (10, 3, 15).
            hit->transform()->SetLocalScale(Vec3(s.span, s.radius * 3.f, s.length));
        }
    }
    return root;
}
}  // namespace

std::string PlayerFighterTemplateName(int row) { return "PlayerFighter" + std::to_string(row); }
std::string AIFighterSkinTemplateName(int row) { return "AIFighterSkin" + std::to_string(row); }
int FighterModelCount() { return static_cast<int>(Names().size()); }
// Before registration each call reads and parses the file again, so it is costly in a loop. Both
// paths count rows through LoadShapes and therefore agree while the file is unchanged.
int FighterShapeCount() {
    return FighterModelCount() > 0 ? FighterModelCount() : static_cast<int>(LoadShapes().size());
}

std::string FighterModelName(int row) {
    return row >= 0 && row < FighterModelCount() ? Names()[row] : std::string();
}

namespace {
// Errors are remembered by template name, so the player and AI lookups of one bad row log once
// each. Before registration the count is 0, and even row 0 takes the fallback path.
GameObject* TemplateOrFirst(int row, const std::string& name, const std::string& first) {
    static std::set<std::string> reported;
    if (row >= 0 && row < FighterModelCount()) return engine::Prefabs::Get(name);
    if (reported.insert(name).second)
        TarvikDebug::LogError("Fighter row " + std::to_string(row) + " has no model; using the first model");
    return engine::Prefabs::Get(first);
}
}  // namespace

GameObject* PlayerFighterTemplate(int row) {
    return TemplateOrFirst(row, PlayerFighterTemplateName(row), PlayerFighterTemplateName(0));
}
GameObject* AIFighterSkinTemplate(int row) {
    return TemplateOrFirst(row, AIFighterSkinTemplateName(row), AIFighterSkinTemplateName(0));
}

// Registers the component types first, then builds row by row. The returned count covers the
// fighters and leaves out the ground units and missiles registered at the end.
int RegisterFighterTemplates() {
    engine::RegisterWorldComponents();
    engine::ComponentRegistry::Register<Fighter>("Fighter")
        .Field("PitchSpeed", &Fighter::PitchSpeed)
        .Field("RotSpeed", &Fighter::RotSpeed)
        .Field("PitchExaggeration", &Fighter::PitchExaggeration)
        .Field("RollExaggeration", &Fighter::RollExaggeration)
        .Field("Acceleration", &Fighter::Acceleration)
        .Field("BrakeAcc", &Fighter::BrakeAcc)
        .Field("MaxElevatorAngle", &Fighter::MaxElevatorAngle)
        .Field("MaxFlapsAngle", &Fighter::MaxFlapsAngle)
        .Field("SmokeAlpha", &Fighter::SmokeAlpha)
        .Field("texCockpit", &Fighter::texCockpit);
    SharedMats mats = MakeShared();
    std::vector<FighterShape> shapes = LoadShapes();
    // Clearing first keeps a second registration from doubling the names. They are then added in
    // row order, which FighterModelName relies on.
    Names().clear();
    for (const FighterShape& s : shapes) {
        BuiltJet built;
        GameObject* player = BuildPlayerFighter(s, mats, built);
        engine::Prefabs::Register(PlayerFighterTemplateName(s.row), player);
        // The flag is set on the object the registry returns, not on the built one, which is
        // destroyed on the next line.
        engine::Prefabs::Get(PlayerFighterTemplateName(s.row))->SetActive(true);  // built inactive; copies start active
        engine::GameObject::Destroy(player);
        GameObject* ai = BuildAISkin(s, mats);
        engine::Prefabs::Register(AIFighterSkinTemplateName(s.row), ai);
        engine::Prefabs::Get(AIFighterSkinTemplateName(s.row))->SetActive(true);  // built inactive; copies start active
        engine::GameObject::Destroy(ai);
        Names().push_back(s.name);
    }
    RegisterUnitTemplates();
    return FighterModelCount();
}
