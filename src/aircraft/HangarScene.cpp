/*
 * Builds the whole hangar in code: hall, lights, stand, fighters, pilots, celebration bursts and
 * camera. The helpers each make nodes below a given parent and fill them with low-poly meshes, and
 * BuildHangarScene wires the results into one HangarManager. The root stays inactive until the
 * end, because the manager's OnCreate uses the fighters, pilots and camera that are attached along
 * the way. The sky, ambient light and fog are set on the shared render world, not on the root.
 */
#include "aircraft/HangarScene.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FighterModels.h"
#include "aircraft/HangarCamera.h"
#include "aircraft/HangarFighter.h"
#include "aircraft/HangarManager.h"
#include "aircraft/HangarMissile.h"
#include "aircraft/HangarPilot.h"
#include "aircraft/LowPoly.h"
#include "database/CommonDB.h"
#include "engine/render/Material.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Transform.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/LightComponent.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/RenderBridge.h"

namespace {
using engine::Color;
using engine::GameObject;
using engine::QuatUtil;
using engine::Vec3;

// The parent is set without keeping the world pose, so the position and the Euler angles in
// degrees are local to it.
GameObject* Node(GameObject* parent, const char* name, Vec3 at = Vec3(0.f), Vec3 euler = Vec3(0.f)) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalRotation(QuatUtil::Euler(euler.x, euler.y, euler.z));
    return go;
}

void Draw(GameObject* go, engine::Mesh& mesh, engine::MaterialPtr mat, const char* name) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetMesh(lowpoly::Finish(mesh, name));
    r->SetSharedMaterial(std::move(mat));
}

// The base colour stays white because the colours of the parts are given to the mesh builders
// instead; one material can then serve a mesh of many colours.
engine::MaterialPtr Surface(const char* name, float spec) {
    engine::MaterialPtr m = engine::Materials::Lit(Color(1, 1, 1), name);
    m->SetFloat("_SpecStrength", spec);
    return m;
}

void BuildHall(GameObject* root) {
    engine::Mesh floor;
    // Centred at -0.5 and 1 high, so the top of the floor lies at height 0, where the pilots
    // stand.
    lowpoly::Box(floor, Vec3(0, -0.5f, 0), Vec3(260, 1, 260), Color(0.30f, 0.32f, 0.35f));
    // Painted guide lines towards the doors.
    for (int k = -1; k <= 1; k += 2)
        lowpoly::Box(floor, Vec3(6.5f * float(k), 0.02f, 40), Vec3(0.5f, 0.04f, 70), Color(0.85f, 0.7f, 0.15f));
    Draw(Node(root, "Floor"), floor, Surface("Hangar/Floor", 0.35f), "Hangar/Floor");
    // Walls, roof, trusses and ribs go into one mesh, so the shell needs a single renderer.
    engine::Mesh walls;
    const Color wall(0.42f, 0.45f, 0.5f), rib(0.26f, 0.28f, 0.31f);
    lowpoly::Box(walls, Vec3(0, 30, -90), Vec3(200, 60, 2), wall);
    lowpoly::Box(walls, Vec3(-90, 30, 0), Vec3(2, 60, 200), wall);
    lowpoly::Box(walls, Vec3(90, 30, 0), Vec3(2, 60, 200), wall);
    lowpoly::Box(walls, Vec3(0, 30, 90), Vec3(200, 60, 2), wall);
    lowpoly::Box(walls, Vec3(0, 60, 0), Vec3(200, 2, 200), rib);
    // Nine rows 20 units apart, from -80 to 80, which keeps them inside the side walls at 90.
    for (int i = -4; i <= 4; ++i) {  // roof trusses and wall ribs
        lowpoly::Box(walls, Vec3(20.f * float(i), 58, 0), Vec3(1.5f, 3, 180), rib);
        lowpoly::Box(walls, Vec3(20.f * float(i), 30, -88.5f), Vec3(2, 60, 1.5f), rib);
    }
    Draw(Node(root, "Walls"), walls, Surface("Hangar/Walls", 0.05f), "Hangar/Walls");
    engine::Mesh lamps;
    for (int i = -3; i <= 3; ++i) lowpoly::Box(lamps, Vec3(20.f * float(i), 56, -20), Vec3(6, 0.6f, 2), Color(1, 1, 1));
    Draw(Node(root, "Lamps"), lamps, engine::Materials::Unlit(Color(1.f, 0.97f, 0.88f), "Hangar/Lamps"),
         "Hangar/Lamps");
}

std::vector<GameObject*> BuildLightCones(GameObject* root) {
    std::vector<GameObject*> cones;
    // Static, so the cones share one material, also when the hangar is built again.
    static engine::MaterialPtr glow = engine::Materials::Additive(engine::Textures::Solid(255, 255, 255),
                                                                  Color(1.f, 0.93f, 0.78f, 0.07f), "Hangar/Cone");
    for (int i = 0; i < 4; ++i) {
        // The angles are 45, 135, 225 and 315 degrees; the first cone hangs at about 18.4 on both
        // x and z.
        const float a = glm::radians(45.f + 90.f * float(i));
        // Built along +z and turned to hang down from the roof.
        GameObject* c = Node(root, "LightCone", Vec3(26.f * std::sin(a), 56.f, 26.f * std::cos(a)), Vec3(90, 0, 0));
        engine::Mesh cone;
        // The length equals the mounting height of 56, so the cone ends at the floor. Each cone is
        // its own object because the manager hides them one by one.
        lowpoly::Frustum(cone, Vec3(0, 0, 0), 56.f, 1.5f, 11.f, 12, Color(1, 1, 1));
        Draw(c, cone, glow, "Hangar/Cone");
        cones.push_back(c);
    }
    return cones;
}

// Legs, body and right arm are separate nodes, as HangarPilot rotates the last two while the feet
// stay still.
HangarPilot* BuildPilot(GameObject* root, const char* name, Vec3 at, float yaw, Color suit) {
    GameObject* p = Node(root, name, at, Vec3(0, yaw, 0));
    engine::Mesh legs;
    lowpoly::Box(legs, Vec3(-0.22f, 0.5f, 0), Vec3(0.3f, 1.f, 0.32f), suit);
    lowpoly::Box(legs, Vec3(0.22f, 0.5f, 0), Vec3(0.3f, 1.f, 0.32f), suit);
    lowpoly::Box(legs, Vec3(-0.22f, 0.05f, 0.08f), Vec3(0.32f, 0.12f, 0.5f), Color(0.12f, 0.12f, 0.12f));
    lowpoly::Box(legs, Vec3(0.22f, 0.05f, 0.08f), Vec3(0.32f, 0.12f, 0.5f), Color(0.12f, 0.12f, 0.12f));
    Draw(Node(p, "Legs"), legs, Surface("Hangar/Pilot", 0.1f), "Hangar/PilotLegs");
    // The pivot sits at the top of the 1 unit legs, so the figure leans and turns from the hips.
    GameObject* body = Node(p, "Body", Vec3(0, 1.f, 0));
    engine::Mesh torso;
    lowpoly::Box(torso, Vec3(0, 0.45f, 0), Vec3(0.8f, 0.9f, 0.42f), suit);
    lowpoly::Box(torso, Vec3(0, 1.12f, 0), Vec3(0.34f, 0.38f, 0.36f), Color(0.86f, 0.7f, 0.58f));
    lowpoly::Box(torso, Vec3(0, 1.3f, -0.02f), Vec3(0.4f, 0.2f, 0.42f), Color(0.9f, 0.9f, 0.92f));  // helmet
    lowpoly::Box(torso, Vec3(-0.52f, 0.45f, 0), Vec3(0.22f, 0.85f, 0.24f), suit);                   // left arm
    Draw(Node(body, "Torso"), torso, Surface("Hangar/Pilot", 0.1f), "Hangar/PilotTorso");
    // A child of the body, so the arm follows its turns; this point is the shoulder.
    GameObject* arm = Node(body, "ArmR", Vec3(0.52f, 0.85f, 0));
    engine::Mesh a;
    // Hung below the pivot, so rotating the node swings the arm from the shoulder and not about
    // its middle.
    lowpoly::Box(a, Vec3(0, -0.4f, 0), Vec3(0.22f, 0.85f, 0.24f), suit);
    Draw(arm, a, Surface("Hangar/Pilot", 0.1f), "Hangar/PilotArm");
    auto* pilot = p->AddComponent<HangarPilot>();
    pilot->Body = body->transform();
    pilot->ArmR = arm->transform();
    return pilot;
}

// The distance the camera keeps and the lift that sets the wheels on the stand, from the model's size.
void FitFighter(GameObject* model, HangarFighter* f, float& lift) {
    // The box spans the meshes of the model, and any tells whether one was found.
    engine::Bounds b;
    bool any = false;
    for (auto* r : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (!r->Mesh()) continue;
        const engine::Bounds& m = r->Mesh()->GetBounds();
        // The first mesh sets both corners, so the default bounds never stretch the box.
        b.min = any ? glm::min(b.min, m.min) : m.min;
        b.max = any ? glm::max(b.max, m.max) : m.max;
        any = true;
    }
    const float radius = any ? std::max(b.Radius(), 2.f) : 8.f;
    // A radius of 10 gives 25 units. Small models stop at 16 and large ones at 60; with no mesh
    // the radius of 8 gives 21.2.
    f->Dist = std::clamp(1.9f * radius + 6.f, 16.f, 60.f);
    // A lowest point of -1.5 gives a lift of 2.3, which puts it at 0.8, just above the stand's top
    // of 0.6. A model wholly above its origin is still raised by 0.8.
    lift = any ? std::max(-b.min.y, 0.f) + 0.8f : 2.f;
}

// One falling burst of the celebration: rate, lifetime, speed and size of its
// particles, its cone and spread, and how fast they fall.
struct Burst {
    float rate, lifetime, speed, size, cone, radius, gravity;
    Color color;
};

void AddBurst(GameObject* go, const Burst& b) {
    auto* p = go->AddComponent<engine::ParticleEmitter>();
    p->rate = b.rate;
    p->lifetime = b.lifetime;
    p->speed = b.speed;
    p->size = b.size;
    p->coneAngle = b.cone;
    p->shapeRadius = b.radius;
    p->gravity = b.gravity;
    p->color = b.color;
}

GameObject* BuildCelebration(GameObject* root) {
    GameObject* fx = Node(root, "objHangarAnimation");
    const Color colours[] = {Color(1.f, 0.25f, 0.2f, 0.9f), Color(1.f, 0.85f, 0.2f, 0.9f),
                             Color(0.25f, 0.6f, 1.f, 0.9f)};
    for (int i = 0; i < 3; ++i) {  // confetti from above the stand
        // Three emitters at 0, 120 and 240 degrees, 9 units out and 24 up, turned downwards like
        // the light cones.
        const float a = glm::radians(120.f * float(i));
        AddBurst(Node(fx, "Confetti", Vec3(9.f * std::sin(a), 24.f, 9.f * std::cos(a)), Vec3(90, 0, 0)),
                 {45.f, 2.6f, 4.f, 0.45f, 50.f, 5.f, 4.f, colours[i]});
    }
    // The opposite turn sends the sparks upwards from just above the stand.
    AddBurst(Node(fx, "Sparks", Vec3(0, 0.8f, 0), Vec3(-90, 0, 0)),
             {80.f, 1.2f, 9.f, 0.3f, 70.f, 11.f, 6.f, Color(1.f, 0.8f, 0.4f, 0.8f)});
    return fx;
}
}  // namespace

HangarManager* BuildHangarScene() {
    engine::RenderWorld& world = engine::RenderBridge::Get().World();
    // A fresh Skybox first, so fields not set below go back to their defaults instead of keeping
    // an earlier scene's values.
    world.sky = engine::Skybox{};
    world.sky.top = Color(0.16f, 0.18f, 0.22f);
    world.sky.horizon = Color(0.3f, 0.33f, 0.38f);
    world.sky.bottom = Color(0.2f, 0.21f, 0.23f);
    world.sky.sunSize = 0.f;
    world.ambient = Color(0.46f, 0.48f, 0.54f);
    world.fog.enabled = false;

    GameObject* root = GameObject::Create("HangarManager");
    // Inactive before the manager is added: OnCreate must not run while its lists are still empty.
    root->SetActive(false);
    auto* hm = root->AddComponent<HangarManager>();
    BuildHall(root);
    GameObject* key = Node(root, "KeyLight", Vec3(0), Vec3(48, -35, 0));
    auto* light = key->AddComponent<engine::LightComponent>();
    light->intensity = 1.15f;
    light->color = Color(1.f, 0.97f, 0.9f);
    hm->LightCones = BuildLightCones(root);

    GameObject* stand = Node(root, "Stand");
    engine::Mesh disc;
    lowpoly::Loft(disc, {{-0.4f, 11.f, 11.f}, {0.5f, 10.7f, 10.7f}}, 32, Color(0.72f, 0.58f, 0.14f));
    // The inner plate starts at 0.45, below the outer ring's top of 0.5, so no gap opens between
    // them.
    lowpoly::Loft(disc, {{0.45f, 10.3f, 10.3f}, {0.6f, 10.1f, 10.1f}}, 32, Color(0.22f, 0.24f, 0.28f));
    // The disc is lofted along z, and this turn makes z point up.
    Draw(Node(stand, "Disc", Vec3(0, 0, 0), Vec3(-90, 0, 0)), disc, Surface("Hangar/Stand", 0.4f), "Hangar/Stand");
    // Holds the fighters but not the disc, so the celebration turns only what stands on it.
    GameObject* turntable = Node(stand, "Turntable");
    hm->Turntable = turntable->transform();

    // At least one row, so fighter 0 is tried even when the database is empty.
    const int rows = std::max(static_cast<int>(CommonDB::Fighters.size()), 1);
    for (int uid = 0; uid < rows; ++uid) {
        engine::GameObject* model = PlayerFighterTemplate(uid);
        if (!model) {
            // The null keeps the index equal to the fighter's UID, which ShowFighter relies on.
            hm->Fighters.push_back(nullptr);
            continue;
        }
        GameObject* f = engine::Instantiate(model, Vec3(0), QuatUtil::Euler(0, 0, 0), turntable->transform());
        f->SetName("HangarFighter" + std::to_string(uid));
        auto* hf = f->AddComponent<HangarFighter>();
        float lift = 0;
        FitFighter(f, hf, lift);
        f->transform()->SetLocalPosition(Vec3(0, lift, 0));
        // The resting yaw is on the fighter itself, so it is kept when the turntable is reset to
        // 0.
        f->transform()->SetLocalRotation(QuatUtil::Euler(0, 35, 0));
        hm->Fighters.push_back(hf);
    }
    GameObject* sample = Node(root, "SampleMissile");
    hm->SampleMissile = sample->AddComponent<HangarMissile>();
    hm->PilotAnims = {BuildPilot(root, "Pilot1", Vec3(-15, 0, 8), 150, Color(0.3f, 0.36f, 0.22f)),
                      BuildPilot(root, "Pilot2", Vec3(13, 0, 12), -140, Color(0.24f, 0.3f, 0.42f))};
    hm->TransSpecialPrize = Node(root, "TransSpecialPrize", Vec3(0, 6, 0))->transform();
    hm->objHangarAnimation = BuildCelebration(root);

    GameObject* target = Node(root, "PromoTarget", Vec3(0, 3.5f, 0));
    GameObject* orbit = Node(root, "PromoTransform");
    GameObject* buyPose = Node(root, "BuyAnimationCamera", Vec3(-20, 7, 26));
    // The root is at the origin, so the purchase view looks at height 5.5, 2 above the orbit's
    // target.
    buyPose->transform()->LookAt(target->transform()->Position() + Vec3(0, 2, 0));
    GameObject* camObject = GameObject::Create("HangarCamera");
    // Inactive as well, so the camera's fields are set before its OnCreate reads them.
    camObject->SetActive(false);
    camObject->transform()->SetParent(root->transform(), false);
    auto* cc = camObject->AddComponent<engine::CameraComponent>();
    cc->farClip = 1500.f;
    cc->fieldOfView = 50.f;
    auto* cam = camObject->AddComponent<HangarCamera>();
    cam->Camera = cc;
    // At this speed a full orbit takes about 126 seconds.
    cam->StaticSpeed = 0.05f;
    cam->PromoTarget = target->transform();
    cam->PromoTransform = orbit->transform();
    cam->BuyAnimationCamera = buyPose->transform();
    cam->PromoAngle = 0.7f;
    // The lower limit has to come down with the height: the default minimum of 10 would lift the 5
    // set below.
    cam->PromoMinHeight = 2.f;
    cam->PromoMaxHeight = 18.f;
    cam->PromoHeight = 5.f;
    // The camera is still held back by its inactive root and comes alive with it.
    camObject->SetActive(true);
    hm->HangCamera = cam;
    // Comes last: the manager then shows the first fighter and snaps the camera, so HangCamera
    // must already be set.
    root->SetActive(true);
    return hm;
}
