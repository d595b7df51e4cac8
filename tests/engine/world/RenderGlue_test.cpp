// The render components against the bridge's world: their render objects
// follow the object's life, activation and pose, also through templates.
#include <gtest/gtest.h>

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/LensFlareComponent.h"
#include "engine/world/LightComponent.h"
#include "engine/world/MeshLibrary.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/RenderBridge.h"
#include "engine/world/TrailRenderer.h"
#include "engine/world/WorldComponents.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {
// Each case starts with an empty bridge and mesh library. In TearDown the scene goes first, so
// components can still reach their render objects as they are destroyed, and only then is the
// bridge emptied.
class RenderGlue : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        RegisterWorldComponents();
        RenderBridge::Get().Reset();
        MeshLibrary::Clear();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        RenderBridge::Get().Reset();
    }
    // Asks the bridge on every call instead of keeping a reference, so it still gives the right
    // world after a case calls Reset.
    RenderWorld& W() { return RenderBridge::Get().World(); }
};

// Visible flag of every kind of render object one component owns.
struct Visibility {
    bool mesh, camera, particles, trail, flare, light;
};

// Nothing is null-checked here: the object needs all the components MakeAll adds, and the bridge
// must not have been reset since. The light flag comes from the world's one light and not from the
// component, so it suits scenes with a single LightComponent.
Visibility Read(GameObject* go) {
    Visibility v{};
    v.mesh = go->GetComponent<MeshRenderer>()->Instance()->visible;
    v.camera = go->GetComponent<CameraComponent>()->GetCamera()->enabled;
    v.particles = go->GetComponent<ParticleEmitter>()->System()->visible;
    v.trail = go->GetComponent<TrailRenderer>()->GetTrail()->visible;
    v.flare = go->GetComponent<LensFlareComponent>()->Flare()->visible;
    v.light = RenderBridge::Get().World().light.enabled;
    return v;
}

// Adds one component of every kind Read looks at and returns the same object, so calls can be
// nested. The mesh name is set after AddComponent, when the component already exists on an active
// object.
GameObject* MakeAll(GameObject* go) {
    go->AddComponent<MeshRenderer>()->mesh = "Box";
    go->AddComponent<CameraComponent>();
    go->AddComponent<ParticleEmitter>();
    go->AddComponent<TrailRenderer>();
    go->AddComponent<LensFlareComponent>();
    go->AddComponent<LightComponent>();
    return go;
}
}  // namespace

TEST_F(RenderGlue, VisibilityFollowsActivationOfTheObjectAndItsParents) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = MakeAll(GameObject::Create("Child"));
    // The child is parented after its components were added, so they have to follow a parent they
    // did not have at creation.
    child->transform()->SetParent(parent->transform());
    // Compares each flag with the wanted value instead of and-ing them together, so the hidden
    // check fails even if just one object stays visible.
    auto all = [](const Visibility& v, bool want) {
        return v.mesh == want && v.camera == want && v.particles == want && v.trail == want && v.flare == want &&
               v.light == want;
    };
    EXPECT_TRUE(all(Read(child), true));
    child->SetActive(false);
    EXPECT_TRUE(all(Read(child), false));
    child->SetActive(true);
    EXPECT_TRUE(all(Read(child), true));
    parent->SetActive(false);  // inactive in the hierarchy hides too
    EXPECT_TRUE(all(Read(child), false));
    parent->SetActive(true);
    // Switches off one component while its object stays active: the mesh must hide and the camera
    // beside it must stay on.
    child->GetComponent<MeshRenderer>()->SetEnabled(false);
    EXPECT_FALSE(child->GetComponent<MeshRenderer>()->Instance()->visible);
    EXPECT_TRUE(child->GetComponent<CameraComponent>()->GetCamera()->enabled);
}

TEST_F(RenderGlue, RenderObjectsLiveFromCreationToDestruction) {
    GameObject* go = MakeAll(GameObject::Create("A"));
    EXPECT_EQ(W().MeshInstances().size(), 1u);
    EXPECT_EQ(W().Cameras().size(), 1u);
    EXPECT_EQ(W().ParticleSystems().size(), 1u);
    EXPECT_EQ(W().Trails().size(), 1u);
    EXPECT_EQ(W().LensFlares().size(), 1u);
    Destroy(go);
    // The lists are checked only after EndPhase, the point by which a destroyed object's render
    // objects must be gone.
    World::Get().EndPhase();
    EXPECT_TRUE(W().MeshInstances().empty());
    EXPECT_TRUE(W().Cameras().empty());
    EXPECT_TRUE(W().ParticleSystems().empty());
    EXPECT_TRUE(W().Trails().empty());
    EXPECT_TRUE(W().LensFlares().empty());
    // The light has no list of its own in the world, so the bridge's component count is what shows
    // that it was removed too.
    EXPECT_EQ(RenderBridge::Get().ComponentCount(), 0u);
}

TEST_F(RenderGlue, SceneUnloadDropsOnlyTheObjectsNotKept) {
    GameObject* kept = GameObject::Create("Kept");
    kept->AddComponent<MeshRenderer>()->mesh = "Sphere";
    // Marked before the unload. The second object gets no such mark and is the one expected to go.
    GameObject::DontDestroyOnLoad(kept);
    GameObject::Create("Gone")->AddComponent<MeshRenderer>()->mesh = "Box";
    ASSERT_EQ(W().MeshInstances().size(), 2u);
    World::Get().UnloadScene();
    World::Get().EndPhase();
    ASSERT_EQ(W().MeshInstances().size(), 1u);
    // A size of 1 would also hold if the wrong instance had survived, so the remaining one is
    // compared with the kept object's by address.
    EXPECT_EQ(W().MeshInstances()[0].get(), kept->GetComponent<MeshRenderer>()->Instance());
}

TEST_F(RenderGlue, PosesAreCopiedOnceAFrame) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* go = MakeAll(GameObject::Create("Child"));
    go->transform()->SetParent(parent->transform());
    // The offset is local. The parent's yaw of 90 degrees turns the child's +z into world +x, so
    // the child ends at x = 10 + 5 = 15, with y = 20 and z = 30.
    go->transform()->SetLocalPosition(Vec3(0, 0, 5));
    parent->transform()->SetPosition(Vec3(10, 20, 30));
    parent->transform()->SetEulerAngles(Vec3(0, 90, 0));
    // The parent was moved after the child's components were made, so the render objects hold the
    // new pose only once Frame has copied it.
    RenderBridge::Get().Frame(0.02f, 0.02f);
    Vec3 expected = go->transform()->Position();
    EXPECT_NEAR(expected.x, 15.f, 1e-4f);
    // The matrix is column-major, so m[3] is the translation column.
    const Mat4& m = go->GetComponent<MeshRenderer>()->Instance()->model;
    EXPECT_NEAR(m[3].x, expected.x, 1e-4f);
    EXPECT_NEAR(m[3].z, expected.z, 1e-4f);
    EXPECT_NEAR(go->GetComponent<CameraComponent>()->GetCamera()->position.x, expected.x, 1e-4f);
    EXPECT_NEAR(go->GetComponent<ParticleEmitter>()->System()->position.x, expected.x, 1e-4f);
    EXPECT_NEAR(go->GetComponent<TrailRenderer>()->GetTrail()->Head().x, expected.x, 1e-4f);
    // For unit vectors a dot product of 1 means the same direction. The same yaw that moved the
    // child turns its +z to world +x.
    EXPECT_NEAR(glm::dot(W().light.Direction(), Vec3(1, 0, 0)), 1.f, 1e-4f);  // light along the object's +z
}

TEST_F(RenderGlue, TemplatesNameTheComponentsAndEachCopyGetsItsOwnRenderObjects) {
    GameObject* tpl = Prefabs::FromJson(R"({ "name": "Jet", "components": [
        { "type": "MeshRenderer", "fields": { "mesh": "Cone", "layer": 3 } },
        { "type": "ParticleEmitter", "fields": { "rate": 42, "color": [1, 0.5, 0, 0.8] } },
        { "type": "TrailRenderer", "fields": { "time": 2.5 } } ] })", "test");
    ASSERT_NE(tpl, nullptr);
    // An unknown component type or a bad field would be logged here, so an empty list shows that
    // every name in the text was understood.
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(W().MeshInstances().empty());  // templates draw nothing
    GameObject* a = Instantiate(tpl);
    GameObject* b = Instantiate(tpl);
    ASSERT_EQ(W().MeshInstances().size(), 2u);
    // Instances must differ, or moving one copy would move the other. The mesh they point to is
    // the same for both, as checked two lines below.
    EXPECT_NE(a->GetComponent<MeshRenderer>()->Instance(), b->GetComponent<MeshRenderer>()->Instance());
    EXPECT_EQ(a->GetComponent<MeshRenderer>()->Instance()->layer, 3);
    EXPECT_EQ(a->GetComponent<MeshRenderer>()->Instance()->mesh, b->GetComponent<MeshRenderer>()->Instance()->mesh);
    EXPECT_FLOAT_EQ(b->GetComponent<ParticleEmitter>()->System()->emissionRate, 42.f);
    // The fourth number of the JSON colour is alpha, here 0.8.
    EXPECT_FLOAT_EQ(b->GetComponent<ParticleEmitter>()->System()->startColor.a, 0.8f);
    EXPECT_FLOAT_EQ(a->GetComponent<TrailRenderer>()->GetTrail()->time, 2.5f);
}

TEST_F(RenderGlue, EmitterControls) {
    GameObject* go = GameObject::Create("Smoke");
    auto* e = go->AddComponent<ParticleEmitter>();
    // The setters run after the particle system exists, so each value must reach the live system
    // and not only the component's field.
    e->SetRate(30.f);
    e->SetRateMultiplier(0.25f);
    e->SetStartAlpha(0.4f);
    ParticleSystem* s = e->System();
    EXPECT_FLOAT_EQ(s->emissionRate, 30.f);
    EXPECT_FLOAT_EQ(s->rateMultiplier, 0.25f);
    EXPECT_FLOAT_EQ(s->startColor.a, 0.4f);
    EXPECT_FLOAT_EQ(s->startColor.r, 1.f);  // colour kept
    // Back to full rate before the simulation. Thirty frames of 0.05 s make 1.5 s, which at 30 a
    // second is nominally 45 particles; the check asks only for more than none.
    e->SetRateMultiplier(1.f);
    for (int i = 0; i < 30; ++i) RenderBridge::Get().Frame(0.05f, 0.05f);
    EXPECT_GT(s->ParticleCount(), 0u);
    // Restart removes the living particles but leaves emission on, which is why the count and the
    // flag are checked separately.
    e->Restart();
    EXPECT_EQ(s->ParticleCount(), 0u);
    EXPECT_TRUE(e->Emitting());
    e->SetEmitting(false);
    EXPECT_FALSE(e->Emitting());
    // Half a second of frames with emission off. The system was empty at the start, so any
    // particle found here would be a new one.
    for (int i = 0; i < 10; ++i) RenderBridge::Get().Frame(0.05f, 0.05f);
    EXPECT_EQ(s->ParticleCount(), 0u);
}

TEST_F(RenderGlue, TrailClearsWhenHiddenAndStopsLayingWhenOff) {
    GameObject* go = GameObject::Create("Tip");
    auto* t = go->AddComponent<TrailRenderer>();
    // Each step below moves the object one unit, ten times this distance, so the spacing rule does
    // not hold points back.
    t->minVertexDistance = 0.1f;
    for (int i = 0; i < 10; ++i) {
        go->transform()->SetPosition(Vec3(0, 0, float(i)));
        RenderBridge::Get().Frame(0.02f, 0.02f);
    }
    ASSERT_GT(t->GetTrail()->Points().size(), 2u);
    // Clearing before emission goes off gives an empty start, so any point found after the next
    // loop must have been laid while it was off.
    t->Clear();
    EXPECT_TRUE(t->GetTrail()->Points().empty());
    t->SetEmitting(false);
    for (int i = 10; i < 20; ++i) {
        go->transform()->SetPosition(Vec3(0, 0, float(i)));
        RenderBridge::Get().Frame(0.02f, 0.02f);
    }
    EXPECT_TRUE(t->GetTrail()->Points().empty());
    t->SetEmitting(true);
    // Hiding and showing the object must not lose the emitting flag that was just set.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(t->GetTrail()->emitting);
}

TEST_F(RenderGlue, BridgeResetLeavesOldComponentsHarmless) {
    GameObject* go = MakeAll(GameObject::Create("A"));
    // From here on the components outlive their render objects. Setters, deactivation and
    // destruction all have to cope with a null instance.
    RenderBridge::Get().Reset();
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->Instance(), nullptr);
    go->GetComponent<ParticleEmitter>()->SetRate(5.f);  // no render object: only the field
    go->SetActive(false);
    Destroy(go);
    World::Get().EndPhase();
    EXPECT_TRUE(W().MeshInstances().empty());
}

TEST_F(RenderGlue, UnknownMeshAndMaterialAreLoggedAndStillDrawn) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);  // fields are read when the object is created
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = "NoSuchModel";
    r->material = "NoSuchMaterial";
    go->SetActive(true);
    ASSERT_NE(r->Instance(), nullptr);
    EXPECT_NE(r->Instance()->mesh, nullptr);
    // A mesh pointer alone would not prove that something is drawn, so the vertex count must be
    // above zero as well.
    EXPECT_GT(r->Instance()->mesh->VertexCount(), 0u);
    EXPECT_EQ(r->Instance()->SharedMaterial()->name, "Magenta");
    // The mesh and the material are looked up separately, and each failure must be logged under
    // its own name.
    EXPECT_TRUE(Reported({"NoSuchModel"}));
    EXPECT_TRUE(Reported({"NoSuchMaterial"}));
}

namespace {
// Records where the first mesh instance was when the frame was drawn.
class Recorder : public IRenderer {
public:
    // Reads the pose at the moment of drawing, so it shows whether the bridge was synced before
    // the frame and not after it. With no mesh it records -1, a value neither pose in the test
    // uses.
    void RenderFrame() override {
        const auto& meshes = RenderBridge::Get().World().MeshInstances();
        seenX = meshes.empty() ? -1.f : meshes[0]->model[3].x;
        ++frames;
    }
    bool IsHeadless() const override { return true; }
    float seenX = -1.f;
    int frames = 0;
};
}  // namespace

TEST_F(RenderGlue, SyncedRendererDrawsThePosesOfThisFrame) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<MeshRenderer>()->mesh = "Box";
    auto inner = std::make_unique<Recorder>();
    // The plain pointer is taken before the move. The synced renderer then owns the recorder, so
    // rec is valid only as long as renderer lives.
    Recorder* rec = inner.get();
    SyncedRenderer renderer(std::move(inner));
    go->transform()->SetPosition(Vec3(7, 0, 0));
    // The test never calls the bridge's Frame itself. Seeing x = 7 therefore means the wrapper
    // copied the poses before it passed the call on.
    renderer.RenderFrame();
    EXPECT_FLOAT_EQ(rec->seenX, 7.f);
    go->transform()->SetPosition(Vec3(9, 0, 0));
    // A second pose rules out a copy made only on the first frame, and the count of 2 shows that
    // each call was passed on exactly once.
    renderer.RenderFrame();
    EXPECT_FLOAT_EQ(rec->seenX, 9.f);
    EXPECT_EQ(rec->frames, 2);
    EXPECT_TRUE(renderer.IsHeadless());
}
