/*
 * Builds the ground units, ships, missile and bullet from low-poly shapes and registers each as a
 * prefab. RegisterUnitTemplates is the way in: each builder makes a tree of nodes with +z as
 * forward, draws its meshes, registers the tree by name and destroys its own original. GroundRig
 * gives every ground unit and ship its AIGroundSkin and damage effects, and Reach then sets the
 * turret limits on that skin. MissileBody serves both the missile prefab and BuildMissileDisplay.
 * The missile table should be loaded before registration, because the prefab gets its set of
 * bodies at that moment.
 */
#include "aircraft/UnitModels.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "aircraft/FighterModels.h"
#include "aircraft/LowPoly.h"
#include "aircraft/ModelNode.h"
#include "database/CommonDB.h"
#include "forces/AbstractMissile.h"
#include "forces/AIGroundSkin.h"
#include "engine/render/MeshLods.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Prefab.h"
#include "engine/world/MeshLibrary.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"

using engine::Color;
using engine::GameObject;
using engine::MaterialPtr;
using engine::Mat4;
using engine::Quat;
using engine::QuatUtil;
using engine::Vec3;
using models::Node;

namespace {
void Draw(GameObject* go, engine::Mesh& mesh, MaterialPtr mat, const std::string& name) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    engine::MeshPtr m = lowpoly::Finish(mesh, name.c_str());
    r->SetMesh(m);
    // The detail levels are derived from the finished mesh, so Finish has to come first.
    r->SetLods(engine::MeshLods::Build(*m));
    r->SetSharedMaterial(std::move(mat));
}

MaterialPtr UnitMaterial(const std::string& name) {
    // Each part asks for a material under its own name, and the base is white because the shapes
    // carry their own colours.
    MaterialPtr m = engine::Materials::Lit(Color(1, 1, 1), name);
    m->SetFloat("_Burn", 0.f);
    m->SetFloat("_SpecStrength", 0.15f);
    return m;
}

// Window lights shown at night (ground units' objNight).
void NightLights(GameObject* root, const std::vector<Vec3>& at) {
    GameObject* night = Node(root, "objNight");
    // One glow material serves the lights of every unit, while the bulb mesh is made once per call
    // and shared by that unit's lights.
    static MaterialPtr glow = engine::Materials::Unlit(Color(1.f, 0.85f, 0.5f), "UnitLights");
    engine::MeshPtr bulb = engine::MeshBuilder::Sphere(0.35f, 8, 6);
    for (std::size_t i = 0; i < at.size(); ++i) {
        auto* r = Node(night, "Light" + std::to_string(i), at[i])->AddComponent<engine::MeshRenderer>();
        r->SetMesh(bulb);
        r->SetSharedMaterial(glow);
    }
    // The lights are part of the template but start switched off; something has to activate the
    // node to show them.
    night->SetActive(false);
}

engine::ParticleEmitter* Emitter(GameObject* parent, const std::string& name, const Vec3& at, float rate, float life,
                                 float speed, float size, float growth, const Color& color) {
    GameObject* go = Node(parent, name, at);
    auto* e = go->AddComponent<engine::ParticleEmitter>();
    e->rate = rate;
    e->lifetime = life;
    // The spread follows the lifetime, so 3 s of life varies by 0.9 s; the spawn radius follows
    // the size in the same way. Callers needing another cone or gravity change them through the
    // returned pointer.
    e->lifetimeSpread = 0.3f * life;
    e->speed = speed;
    e->size = size;
    e->endSizeScale = growth;
    e->color = color;
    e->coneAngle = 20;
    e->shapeRadius = 0.3f * size;
    e->gravity = -0.05f;
    return e;
}

// The rig every ground skin carries: damage stages (grey smoke at 65 %, fire
// with black smoke at 35 %), the wreck's smoke, a ship's bow wave, and the
// skin component that switches them. `top` is where smoke leaves the body.
AIGroundSkin* GroundRig(GameObject* root, float hitRadius, const Vec3& top, float scale, bool naval, float bow) {
    auto* skin = root->AddComponent<AIGroundSkin>();
    skin->HitRadius = hitRadius;
    skin->Naval = naval;
    // A ship's drop grows with its size: the 60-long ship has a hit radius of 18 and gets 6.16,
    // the 150-long one has 45 and gets 9.4. Land units use a flat 0.8.
    skin->DeathDrop = naval ? 4.f + 0.12f * hitRadius : 0.8f;
    skin->DeathDuration = naval ? 9.f : 2.f;
    // Longer than DeathDuration in both cases, 12 against 9 for ships and 10 against 2 on land.
    // Keep that margin when tuning either value.
    skin->DestroyAfterDead = naval ? 12.f : 10.f;
    GameObject* half = Node(root, "EffHalfLife");
    Emitter(half, "Smoke", top, 10, 3.f, 3.f, 2.f * scale, 3.5f, Color(0.55f, 0.55f, 0.55f, 0.45f));
    GameObject* more = Node(root, "EffMoreLife");
    Emitter(more, "Fire", top, 24, 0.7f, 4.f, 1.6f * scale, 0.4f, Color(1.f, 0.55f, 0.12f, 0.9f));
    // The black smoke starts one unit above the fire, so the flames stay visible beneath it.
    Emitter(more, "Smoke", top + Vec3(0, 1, 0), 12, 4.f, 4.f, 2.5f * scale, 4.f, Color(0.1f, 0.1f, 0.1f, 0.6f));
    GameObject* dead = Node(root, "EffDeadLife");
    Emitter(dead, "Smoke", top, 16, 6.f, 5.f, 3.f * scale, 5.f, Color(0.07f, 0.07f, 0.07f, 0.65f));
    Emitter(dead, "Embers", top, 14, 0.8f, 2.f, 1.2f * scale, 0.6f, Color(1.f, 0.4f, 0.08f, 0.8f));
    // The three stages are left active here, unlike the night lights; switching them is the skin's
    // work through these pointers.
    skin->EffHalfLife = half;
    skin->EffMoreLife = more;
    skin->EffDeadLife = dead;
    // The `bow` distance is used only in this branch, which is why land units pass 0 for it.
    if (naval) {
        // Foam thrown off the bow and a pale band along the water line.
        GameObject* wave = Node(root, "WaterLine");
        engine::ParticleEmitter* foam = Emitter(wave, "BowWave", Vec3(0, 0.3f, bow), 30, 1.6f, 3.f, 1.8f * scale, 2.5f,
                                                Color(0.95f, 0.97f, 1.f, 0.6f));
        // Overrides the narrow cone and slight negative gravity set by Emitter, so that the foam
        // spreads wide instead of behaving like smoke.
        foam->coneAngle = 70;
        foam->gravity = 0.6f;
        engine::Mesh band;
        // Sized from the two distances passed in: for the 150-long ship, hit radius 45 and bow 75
        // give a band 20.25 wide and 135 long, inside the 24 beam.
        lowpoly::Box(band, Vec3(0, 0.05f, 0), Vec3(0.9f * hitRadius * 0.5f, 0.1f, 1.8f * bow),
                     Color(0.9f, 0.93f, 0.96f));
        static MaterialPtr froth = engine::Materials::Unlit(Color(0.88f, 0.92f, 0.95f), "Wake");
        // The mesh name includes the ship's name because the band differs by ship; the froth
        // material is shared by both.
        Draw(Node(wave, "Wake"), band, froth, "Wake/" + root->Name());
        skin->WaterLine = wave;
    }
    return skin;
}

void Register(const std::string& name, GameObject* root) {
    // The name must be registered before Get can find it. The caller's tree is destroyed at the
    // end, so a builder may not use root, or any node or skin under it, after this call.
    engine::Prefabs::Register(name, root);
        engine::Prefabs::Get(name)->SetActive(true);  // built inactive; copies start active
    GameObject::Destroy(root);
}

const Color kOlive(0.36f, 0.4f, 0.26f), kSand(0.62f, 0.56f, 0.42f), kGrey(0.5f, 0.52f, 0.55f), kDark(0.2f, 0.21f, 0.22f),
    kHull(0.42f, 0.45f, 0.5f), kDeck(0.32f, 0.34f, 0.36f), kRed(0.55f, 0.15f, 0.12f);

// A skin's turret: its yaw arc either side of the nose, elevation band and turn rates (degrees, per second).
void Reach(AIGroundSkin* skin, float yawArc, float minPitch, float maxPitch, float yawRate, float pitchRate) {
    skin->TurretYawArc = yawArc;
    skin->TurretMinPitch = minPitch;
    skin->TurretMaxPitch = maxPitch;
    skin->TurretYawRate = yawRate;
    skin->TurretPitchRate = pitchRate;
}

void Tank() {
    GameObject* root = Node(nullptr, "Ground_Tank");
    engine::Mesh hull;
    lowpoly::Box(hull, Vec3(0, 0.9f, 0), Vec3(3.4f, 1.2f, 6.8f), kOlive);
    lowpoly::Box(hull, Vec3(-1.6f, 0.55f, 0), Vec3(0.8f, 1.1f, 7.2f), kDark);
    lowpoly::Box(hull, Vec3(1.6f, 0.55f, 0), Vec3(0.8f, 1.1f, 7.2f), kDark);
    Draw(Node(root, "Body"), hull, UnitMaterial("Tank/Body"), "Tank/Body");
    // This node is the pivot. The shapes and the launch point below are placed relative to it, so
    // they turn and elevate together.
    GameObject* turret = Node(root, "Turret", Vec3(0, 1.5f, -0.3f));
    engine::Mesh t;
    lowpoly::Loft(t, {{1.6f, 0.9f, 0.5f, 0.3f}, {0.f, 1.4f, 0.55f, 0.3f}, {-1.6f, 1.2f, 0.45f, 0.3f}}, 6, kOlive);
    // Frustum takes its start as a point but its end as a bare z, so this barrel runs from z 1.4
    // to 5.4 and is 4 long.
    lowpoly::Frustum(t, Vec3(0, 0.35f, 1.4f), 5.4f, 0.18f, 0.14f, 6, kDark);
    Draw(turret, t, UnitMaterial("Tank/Turret"), "Tank/Turret");
    // Sits 0.1 beyond the muzzle at 5.4, so a shot starts clear of the barrel.
    Node(turret, "LaunchPos", Vec3(0, 0.35f, 5.5f));
    NightLights(root, {Vec3(-1.f, 1.2f, 3.5f), Vec3(1.f, 1.2f, 3.5f)});
    // GroundRig returns the skin that Reach then fills in. An arc of 180 degrees to either side
    // means the turret can turn all the way round.
    Reach(GroundRig(root, 5.f, Vec3(0, 2.2f, -1.f), 1.f, false, 0.f), 180.f, -5.f, 50.f, 45.f, 30.f);
    Register("Ground_Tank", root);
}

void Sam() {
    GameObject* root = Node(nullptr, "Ground_SAM");
    engine::Mesh base;
    lowpoly::Box(base, Vec3(0, 0.8f, 0), Vec3(3.f, 1.2f, 7.5f), kSand);
    lowpoly::Box(base, Vec3(0, 1.8f, 2.6f), Vec3(2.6f, 1.2f, 1.8f), kSand);
    for (float x : {-1.4f, 1.4f})
        for (float z : {-2.4f, 0.f, 2.4f}) lowpoly::Frustum(base, Vec3(x, 0.5f, z - 0.3f), z + 0.3f, 0.55f, 0.55f, 8, kDark);
    Draw(Node(root, "Body"), base, UnitMaterial("SAM/Body"), "SAM/Body");
    GameObject* turret = Node(root, "Turret", Vec3(0, 1.6f, -1.2f));
    engine::Mesh rack;
    lowpoly::Box(rack, Vec3(0, 0.2f, 0), Vec3(1.2f, 0.4f, 1.2f), kSand);
    for (float x : {-0.7f, 0.7f})
        for (float y : {0.8f, 1.4f}) {
            engine::Mesh tube;
            lowpoly::Frustum(tube, Vec3(0, 0, -2.f), 2.f, 0.25f, 0.25f, 6, kGrey);
            rack.Append(tube, glm::translate(Mat4(1.f), Vec3(x, y, 0)));  // the rack elevates as a whole
        }
    Draw(turret, rack, UnitMaterial("SAM/Rack"), "SAM/Rack");
    // Level with the tubes' front ends at z 2, midway between the two columns and just above the
    // upper row at 1.4.
    Node(turret, "LaunchPos", Vec3(0, 1.6f, 2.f));
    NightLights(root, {Vec3(0, 2.5f, 3.5f)});
    Reach(GroundRig(root, 5.f, Vec3(0, 2.6f, 2.6f), 1.f, false, 0.f), 180.f, 0.f, 75.f, 60.f, 35.f);
    Register("Ground_SAM", root);
}

void Radar() {
    GameObject* root = Node(nullptr, "Ground_Radar");
    engine::Mesh base;
    lowpoly::Box(base, Vec3(0, 1.5f, 0), Vec3(6.f, 3.f, 6.f), kGrey);
    lowpoly::Frustum(base, Vec3(0, 3.f, 0), 0.f, 0.f, 0.f, 4, kGrey);  // nothing: keeps the helper's shape list short
    engine::Mesh mast;
    lowpoly::Loft(mast, {{0.f, 0.5f, 0.5f, 3.f}}, 4, kGrey);
    Draw(Node(root, "Body"), base, UnitMaterial("Radar/Body"), "Radar/Body");
    GameObject* turret = Node(root, "Turret", Vec3(0, 3.2f, 0));
    engine::Mesh dish;
    lowpoly::Box(dish, Vec3(0, 0.8f, 0), Vec3(0.5f, 1.6f, 0.5f), kDark);
    // The lower edge stands 0.6 ahead of the upper one over a rise of 2, so the dish leans back
    // and looks slightly upward. The direction (0, 0.3, 1) is square to that slope: 2 x 0.3 - 0.6
    // x 1 = 0. If the corners move, it has to change with them.
    lowpoly::Panel(dish, Vec3(-4.f, 1.6f, 0.6f), Vec3(-4.f, 3.6f, 0.f), Vec3(4.f, 1.6f, 0.6f), Vec3(4.f, 3.6f, 0.f), 0.3f,
                   Vec3(0, 0.3f, 1.f), Color(0.85f, 0.86f, 0.88f));
    Draw(turret, dish, UnitMaterial("Radar/Dish"), "Radar/Dish");
    // Placed at the middle of the dish's height, which runs from 1.6 to 3.6, and a little in front
    // of its face.
    Node(turret, "LaunchPos", Vec3(0, 2.6f, 0.8f));
    NightLights(root, {Vec3(3.1f, 2.f, 0), Vec3(-3.1f, 2.f, 0), Vec3(0, 7.f, 0)});
    Reach(GroundRig(root, 6.f, Vec3(0, 3.2f, 0), 1.2f, false, 0.f), 180.f, 0.f, 60.f, 40.f, 20.f);
    Register("Ground_Radar", root);
}

void AAGun() {
    GameObject* root = Node(nullptr, "Ground_AAGun");
    engine::Mesh base;
    lowpoly::Frustum(base, Vec3(0, 0.5f, -0.01f), 0.01f, 2.4f, 2.4f, 8, kOlive);
    engine::Mesh ring;
    lowpoly::Loft(ring, {{0.5f, 2.4f, 2.4f, 0.f}, {-0.5f, 2.4f, 2.4f, 0.f}}, 8, kSand);
    // The rightmost factor acts first: the ring is lofted along z, tipped 90 degrees about x so
    // its axis stands upright, then raised by 0.5, so it spans heights 0 to 1. Swapping the
    // factors would shift it along z instead.
    base.Append(ring, glm::translate(Mat4(1.f), Vec3(0, 0.5f, 0)) * glm::rotate(Mat4(1.f), glm::radians(90.f), Vec3(1, 0, 0)));
    Draw(Node(root, "Body"), base, UnitMaterial("AAGun/Body"), "AAGun/Body");
    GameObject* turret = Node(root, "Turret", Vec3(0, 1.2f, 0));
    engine::Mesh gun;
    lowpoly::Box(gun, Vec3(0, 0.5f, 0), Vec3(1.6f, 1.f, 1.6f), kOlive);
    for (float x : {-0.3f, 0.3f}) {
        engine::Mesh barrel;
        lowpoly::Frustum(barrel, Vec3(0, 0, 0), 3.5f, 0.12f, 0.1f, 6, kDark);
        // The barrels are 3.5 long and moved forward by 0.5, so they end at z 4; the launch point
        // at 4.1 lies between them, just past the muzzles.
        gun.Append(barrel, glm::translate(Mat4(1.f), Vec3(x, 0.7f, 0.5f)));  // the mount elevates the barrels
    }
    Draw(turret, gun, UnitMaterial("AAGun/Gun"), "AAGun/Gun");
    Node(turret, "LaunchPos", Vec3(0, 0.7f, 4.1f));
    NightLights(root, {Vec3(0, 1.2f, 2.5f)});
    // The fastest turret of the set in both directions, and the one that can aim highest.
    Reach(GroundRig(root, 4.f, Vec3(0, 1.5f, 0), 0.8f, false, 0.f), 180.f, -5.f, 85.f, 120.f, 80.f);
    Register("Ground_AAGun", root);
}

// A ship: hull loft, deck, superstructure, turrets; the big one has a flight deck.
void Ship(const std::string& name, float length, float beam, bool carrier) {
    GameObject* root = Node(nullptr, name);
    engine::Mesh hull;
    const float L = length, B = beam;
    // The sections run from bow to stern. The hull is almost a point at the bow and reaches the
    // full beam at 0.1 L: for L = 150 and B = 24 that is a half-width of 12 at z = 15.
    lowpoly::Loft(hull,
                  {{0.5f * L, 0.02f, 0.9f, 0.6f}, {0.36f * L, 0.42f * B, 1.6f, 0.4f}, {0.1f * L, 0.5f * B, 1.7f, 0.2f},
                   {-0.4f * L, 0.48f * B, 1.6f, 0.2f}, {-0.5f * L, 0.4f * B, 1.4f, 0.3f}},
                  8, kHull);
    lowpoly::Box(hull, Vec3(0, -0.6f, 0), Vec3(0.8f * B, 1.2f, 0.9f * L), kRed);  // below the water line
    if (carrier) {
        // The flight deck overhangs the hull: with L = 150 and B = 24 it is 30 wide and 153 long.
        // It is shifted 1.44 towards -x, while the island stands on the +x side.
        lowpoly::Box(hull, Vec3(-0.06f * B, 2.6f, 0), Vec3(1.25f * B, 0.6f, 1.02f * L), kDeck);
        lowpoly::Box(hull, Vec3(0.45f * B, 7.f, -0.05f * L), Vec3(0.16f * B, 8.f, 0.16f * L), kGrey);
    } else {
        lowpoly::Box(hull, Vec3(0, 3.5f, -0.05f * L), Vec3(0.6f * B, 3.5f, 0.28f * L), kGrey);
        lowpoly::Box(hull, Vec3(0, 6.5f, -0.02f * L), Vec3(0.35f * B, 2.5f, 0.12f * L), kGrey);
        lowpoly::Frustum(hull, Vec3(0, 8.f, -0.12f * L), -0.12f * L + 0.01f, 0.7f, 0.7f, 6, kDark);
    }
    Draw(Node(root, "Body"), hull, UnitMaterial(name + "/Body"), name + "/Body");
    const float tz = carrier ? 0.42f * L : 0.3f * L;
    // The carrier's mount stands at the +x edge, at height 3.2 above a deck top of 2.9, which
    // keeps it off the middle of the deck. The smaller ship has it on the centre line.
    GameObject* turret = Node(root, "Turret", Vec3(carrier ? 0.45f * B : 0.f, carrier ? 3.2f : 2.6f, tz));
    engine::Mesh t;
    lowpoly::Box(t, Vec3(0, 0.6f, 0), Vec3(2.6f, 1.2f, 3.f), kGrey);
    lowpoly::Frustum(t, Vec3(0, 0.7f, 1.4f), 5.f, 0.22f, 0.18f, 6, kDark);
    Draw(turret, t, UnitMaterial(name + "/Turret"), name + "/Turret");
    Node(turret, "LaunchPos", Vec3(0, 0.7f, 5.2f));
    // One light sits above the superstructure, whose top is at 11 on the carrier and 7.75 on the
    // other ship; the other two mark opposite corners of the bow and stern.
    NightLights(root, {Vec3(0, carrier ? 11.5f : 8.5f, -0.05f * L), Vec3(0.45f * B, 3.f, 0.45f * L), Vec3(-0.45f * B, 3.f, -0.45f * L)});
    // The bow mount cannot fire back through the superstructure.
    Reach(GroundRig(root, 0.5f * L * 0.6f, Vec3(0, carrier ? 12.f : 9.f, -0.05f * L), carrier ? 3.f : 2.f, true,
                    0.5f * L),
          150.f, -5.f, 80.f, 60.f, 40.f);
    Register(name, root);
}

// The body of missile kind `id`: five families told apart by length,
// thickness, fin layout and the colour of the nose band.
engine::Mesh MissileBody(int id) {
    // The remainder in C++ keeps the sign of id, so 5 is added before the second one: id 7 gives
    // 2, and id -1 gives 4 instead of an index below the bands array.
    const int family = ((id % 5) + 5) % 5;
    const float L = 2.4f + 0.3f * static_cast<float>(family);  // half-length scale
    const float r = 0.11f + 0.015f * static_cast<float>(family);
    static const Color bands[5] = {Color(0.85f, 0.2f, 0.15f), Color(0.95f, 0.75f, 0.1f), Color(0.2f, 0.45f, 0.9f),
                                   Color(0.25f, 0.7f, 0.3f), Color(0.9f, 0.9f, 0.9f)};
    engine::Mesh body;
    // Nose and tail are measured from the origin, so the body is 1.15 L long: 2.76 for family 0
    // and 4.14 for family 4.
    const float nose = 0.6f * L, tail = -0.55f * L;
    lowpoly::Loft(body, {{nose, 0.f, 0.f, 0.f}, {nose - 0.35f, r, r, 0.f}, {tail, r, r, 0.f}}, 6,
                  Color(0.85f, 0.86f, 0.86f));
    engine::Mesh band;
    // The band is 4 % thicker than the body, so it lies over the surface instead of flickering in
    // the same place. It is 0.27 long and begins about where the nose cone reaches full radius.
    lowpoly::Loft(band, {{nose - 0.33f, r * 1.04f, r * 1.04f, 0.f}, {nose - 0.6f, r * 1.04f, r * 1.04f, 0.f}}, 6,
                  bands[family]);
    body.Append(band);
    // Odd families get three fins and even ones four.
    const int fins = family % 2 ? 3 : 4;
    for (int k = 0; k < fins; ++k) {
        engine::Mesh fin;
        const float span = r + 0.22f + 0.04f * static_cast<float>(family);
        lowpoly::Panel(fin, Vec3(0.1f, 0, tail + 0.55f), Vec3(0.1f, 0, tail), Vec3(span, 0, tail + 0.15f),
                       Vec3(span, 0, tail - 0.05f), 0.03f, Vec3(0, 1, 0), Color(0.3f, 0.3f, 0.32f));
        // Each fin is built along +x and then turned about the long axis: four fins land at 45,
        // 135, 225 and 315 degrees, three at 45, 165 and 285.
        body.Append(fin, glm::rotate(Mat4(1.f), glm::radians(45.f + 360.f / fins * k), Vec3(0, 0, 1)));
        // Applies to families 3 and 4, so to ids 3, 4, 8, 9 and so on. The canards use the same
        // angles as the tail fins and line up with them.
        if (family >= 3) {  // canards on the long-range kinds
            engine::Mesh canard;
            lowpoly::Panel(canard, Vec3(0.1f, 0, nose - 0.7f), Vec3(0.1f, 0, nose - 0.95f),
                           Vec3(r + 0.12f, 0, nose - 0.8f), Vec3(r + 0.12f, 0, nose - 0.95f), 0.02f, Vec3(0, 1, 0),
                           Color(0.3f, 0.3f, 0.32f));
            body.Append(canard, glm::rotate(Mat4(1.f), glm::radians(45.f + 360.f / fins * k), Vec3(0, 0, 1)));
        }
    }
    return body;
}

void Missile() {
    GameObject* root = Node(nullptr, "Missile");
    root->SetTag("Missile");
    // Body/<id>: one look per missile kind, shown by the missile's kind.
    GameObject* skins = Node(root, "Body");
    // The number of bodies is fixed when this runs. If the table later grows past it, the new
    // kinds have no child here until the prefab is built again.
    for (int id = 0; id < MissileKindCount(); ++id) {
        engine::Mesh body = MissileBody(id);
        GameObject* skin = Node(skins, std::to_string(id));
        Draw(skin, body, UnitMaterial("Missile/Body" + std::to_string(id)), "Missile/Body" + std::to_string(id));
        // Only body 0 starts visible, so a copy shows exactly one look before its kind is applied.
        skin->SetActive(id == 0);
    }
    GameObject* flame = Node(root, "Flame", Vec3(0, 0, -1.45f));
    engine::Mesh cone;
    lowpoly::Frustum(cone, Vec3(0, 0, -1.2f), 0.f, 0.02f, 0.13f, 8, Color(1, 1, 1));
    Draw(flame, cone, engine::MeshLibrary::GetMaterial("Mat/AfterBurner"), "Missile/Flame");
    // The trail widens from 0.7 to 3 while its opacity falls to zero, so over its 2.5 s it spreads
    // and thins out instead of ending in a hard edge.
    auto* trail = Node(root, "Trail", Vec3(0, 0, -1.6f))->AddComponent<engine::TrailRenderer>();
    trail->time = 2.5f;
    trail->startWidth = 0.7f;
    trail->endWidth = 3.f;
    trail->startColor = Color(0.92f, 0.92f, 0.92f, 0.7f);
    trail->endColor = Color(0.8f, 0.8f, 0.8f, 0.f);
    trail->minVertexDistance = 1.f;
    auto* smoke = Node(root, "Smoke", Vec3(0, 0, -1.6f))->AddComponent<engine::ParticleEmitter>();
    smoke->rate = 30.f;
    smoke->lifetime = 1.2f;
    smoke->speed = 1.f;
    smoke->size = 1.2f;
    smoke->endSizeScale = 3.f;
    smoke->color = Color(0.8f, 0.8f, 0.8f, 0.35f);
    // The fuse reaches far enough that a check every few steps cannot fly through it at top speed.
    root->AddComponent<AbstractMissile>()->ExplosionRadius = 30.f;
    engine::Prefabs::Register("Missile", root);
        engine::Prefabs::Get("Missile")->SetActive(true);  // built inactive; copies start active
    GameObject::Destroy(root);
}

void Bullet() {
    GameObject* root = Node(nullptr, "Bullet");
    // The mesh origin is the front of the streak: it reaches back to z -22, 0.08 thick at the far
    // end and 0.35 at the origin.
    engine::Mesh tracer;
    // A long thin streak behind the round: what the eye takes for a tracer.
    // Bright enough to read at a few hundred metres, thin enough not to cover
    // the view when a burst passes next to the camera. Solid, not additive: an
    // additive glow over a bright sky turns white and reads as a smoke trail.
    lowpoly::Frustum(tracer, Vec3(0, 0, -22.f), 0.f, 0.08f, 0.35f, 6, Color(1, 1, 1));
    // The lambda runs on the first call only, so the tint is set once and the material is kept for
    // later calls.
    static MaterialPtr glow = [] {
        MaterialPtr m = engine::Materials::Unlit(Color(1.f, 0.62f, 0.12f), "Tracer");
        m->SetColor("_TintColor", Color(1.f, 0.62f, 0.12f, 1.f));
        return m;
    }();
    Draw(Node(root, "Body"), tracer, glow, "Bullet/Body");
    engine::Prefabs::Register("Bullet", root);
        engine::Prefabs::Get("Bullet")->SetActive(true);  // built inactive; copies start active
    GameObject::Destroy(root);
}
}  // namespace

// There are at least 17 kinds even with an empty table; a table of 20 rows gives 20. The loops and
// range checks here rely on this count being above zero.
int MissileKindCount() { return std::max<int>(17, static_cast<int>(CommonDB::Missiles.size())); }

// Makes a new object on each call, but the mesh for each id and the single material are built once
// and shared. Changing either through one display therefore shows on the others.
engine::GameObject* BuildMissileDisplay(int missileId, engine::Transform* parent) {
    static std::vector<engine::MeshPtr> meshes;
    static MaterialPtr mat = UnitMaterial("Missile/Display");
    // An id outside the range falls back to 0, and so does the object's name: -1 gives "Missile0".
    const int id = missileId >= 0 && missileId < MissileKindCount() ? missileId : 0;
    // The cache only grows, and it does so before the reference below is taken, because a resize
    // may move the elements and leave that reference dangling.
    if (meshes.size() < static_cast<std::size_t>(MissileKindCount()))
        meshes.resize(static_cast<std::size_t>(MissileKindCount()));
    engine::MeshPtr& mesh = meshes[static_cast<std::size_t>(id)];
    if (!mesh) {
        engine::Mesh body = MissileBody(id);
        mesh = lowpoly::Finish(body, ("Missile/Display" + std::to_string(id)).c_str());
    }
    GameObject* go = GameObject::Create("Missile" + std::to_string(id));
    // Without a parent the object is left at the top level.
    if (parent) go->transform()->SetParent(parent, false);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetMesh(mesh);
    r->SetSharedMaterial(mat);
    return go;
}

const std::string& GroundSkinTemplateName(int skin) {
    // By the ground-unit rows' skin index: convoy, SAM site, radar, frigate, destroyer, gun site.
    static const std::vector<std::string> bySkin = {"Ground_Tank",       "Ground_SAM",     "Ground_Radar",
                                                    "Ground_ShipMedium", "Ground_ShipBig", "Ground_AAGun"};
    // The function returns a reference, so the empty answer has to outlive the call as well.
    static const std::string none;
    // Index 3 gives the medium ship; -1 and 6 both give the empty string, which callers should
    // check for before looking up a prefab.
    return skin >= 0 && skin < static_cast<int>(bySkin.size()) ? bySkin[static_cast<std::size_t>(skin)] : none;
}

const std::vector<std::string>& GroundUnitTemplateNames() {
    // The order differs from the skin table above: Ground_SAM is first here but has skin index 1,
    // so a position in this list must not be used as a skin index.
    static const std::vector<std::string> names = {"Ground_SAM", "Ground_Tank", "Ground_Radar", "Ground_AAGun",
                                                   "Ground_ShipMedium", "Ground_ShipBig"};
    return names;
}

void RegisterUnitTemplates() {
    // Comes before the builders, since each ground unit and ship adds this component to its root.
    // The names given to Ship below must match those in the two name lists above.
    AIGroundSkin::Register();
    Sam();
    Tank();
    Radar();
    AAGun();
    Ship("Ground_ShipMedium", 60.f, 9.f, false);
    Ship("Ground_ShipBig", 150.f, 24.f, true);
    Missile();
    Bullet();
}
