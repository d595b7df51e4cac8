/*
 * Checks which objects a camera draws, in what order and at which detail level. Tests place
 * objects in the fixture's world, make a camera, and then either render a frame and read the
 * world's counters or call BuildDrawList and look at the lists themselves. The counters describe
 * the latest frame and add up over its cameras, so a change to the scene needs a new frame before
 * the next check. A plain pass written out here is the yardstick for a large random scene. The
 * last tests work out by hand when a mesh's error on screen allows a coarser level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/HeadlessRenderer.h"

using namespace engine;

namespace {
Mat4 At(const Vec3& p) { return glm::translate(Mat4(1.f), p); }

// The world is declared before the renderer because the renderer is built from it; members are
// built in this order and destroyed in reverse. Each test gets a fresh set.
class CullingTest : public ::testing::Test {
protected:
    RenderWorld world;
    HeadlessRenderer renderer{world};
    MeshPtr box = MeshBuilder::Box();
    MaterialPtr mat = Materials::Lit(Color(1, 1, 1));
};
}  // namespace

TEST_F(CullingTest, CullingMaskSelectsLayers) {
    world.CreateMeshInstance(box, mat, At({0, 0, 10}), 0);
    world.CreateMeshInstance(box, mat, At({1, 0, 10}), 5);
    world.CreateMeshInstance(box, mat, At({2, 0, 10}), 31);
    Camera* cam = world.CreateCamera();
    // The objects sit on layers 0, 5 and 31, so bits 31 and 0 together pick two of them and ~(1 <<
    // 5) drops just the middle one. Objects rejected by layer count as culled, so the two counters
    // add up to 3.
    struct Case {
        std::uint32_t mask;
        int drawn;
    } cases[] = {{0xffffffffu, 3}, {0u, 0}, {1u << 5, 1}, {(1u << 31) | 1u, 2}, {~(1u << 5), 2}};
    for (const Case& c : cases) {
        cam->cullingMask = c.mask;
        renderer.RenderFrame();
        EXPECT_EQ(world.Stats().meshes, c.drawn) << std::hex << c.mask;
        EXPECT_EQ(world.Stats().culled, 3 - c.drawn) << std::hex << c.mask;
    }
}

TEST_F(CullingTest, FrustumVisibilityAndHiddenObjects) {
    MeshInstance* front = world.CreateMeshInstance(box, mat, At({0, 0, 10}));
    world.CreateMeshInstance(box, mat, At({0, 0, -10}));   // behind
    world.CreateMeshInstance(box, mat, At({0, 0, 5000}));  // past the far plane
    world.CreateMeshInstance(box, mat, At({200, 0, 10}));  // far to the right
    MeshInstance* edge = world.CreateMeshInstance(box, mat, At({0, 0, 0.5f}));  // straddles the near plane
    world.CreateCamera();
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().meshes, 2);
    front->visible = false;
    edge->mesh = nullptr;
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().meshes, 0);
}

TEST_F(CullingTest, CamerasDrawByDepthAndEachCounts) {
    world.CreateMeshInstance(box, mat, At({0, 0, 10}), 1);
    Camera* hud = world.CreateCamera();
    Camera* main = world.CreateCamera();
    Camera* off = world.CreateCamera();
    hud->depth = 5.f;
    main->depth = -1.f;
    off->enabled = false;
    hud->cullingMask = 1u << 1;
    main->cullingMask = 1u << 1;
    auto order = world.CamerasByDepth();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], main);
    EXPECT_EQ(order[1], hud);
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().cameras, 2);
    EXPECT_EQ(world.Stats().meshes, 2);
    EXPECT_EQ(world.Stats().triangles, 2 * box->TriangleCount());
}

TEST_F(CullingTest, TransparentDrawsFarToNearAfterOpaque) {
    auto glass = Materials::Unlit(Color(1, 1, 1, 0.5f));
    glass->blend = BlendMode::Alpha;
    // Within each pair the creation order is the reverse of the expected one, so an unsorted list
    // fails: opaque goes near to far, transparent far to near.
    MeshInstance* nearGlass = world.CreateMeshInstance(box, glass, At({0, 0, 10}));
    MeshInstance* farGlass = world.CreateMeshInstance(box, glass, At({0, 0, 40}));
    MeshInstance* farWall = world.CreateMeshInstance(box, mat, At({0, 0, 50}));
    MeshInstance* nearWall = world.CreateMeshInstance(box, mat, At({0, 0, 20}));
    Camera* cam = world.CreateCamera();
    DrawList list = BuildDrawList(world, *cam);
    ASSERT_EQ(list.opaque.size(), 2u);
    ASSERT_EQ(list.transparent.size(), 2u);
    EXPECT_EQ(list.opaque[0].instance, nearWall);
    EXPECT_EQ(list.opaque[1].instance, farWall);
    EXPECT_EQ(list.transparent[0].instance, farGlass);
    EXPECT_EQ(list.transparent[1].instance, nearGlass);
}

TEST_F(CullingTest, EffectsFollowLayersAndVisibility) {
    ParticleSystem* ps = world.CreateParticleSystem();
    ps->position = Vec3(0, 0, 10);
    ps->Emit(5);
    Trail* trail = world.CreateTrail();
    trail->SetPosition({0, 0, 10});
    trail->Update(0.1f);
    trail->SetPosition({0, 0, 12});
    trail->Update(0.1f);
    Billboard* bb = world.CreateBillboard();
    bb->position = Vec3(0, 0, 10);
    bb->layer = 3;
    Camera* cam = world.CreateCamera();
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().particles, 5);
    EXPECT_EQ(world.Stats().trails, 1);
    EXPECT_EQ(world.Stats().billboards, 1);
    cam->cullingMask = ~(1u << 3);
    // The particles go by their own flag and the billboard by its layer. Neither change touches
    // the trail, which must still be drawn.
    ps->visible = false;
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().particles, 0);
    EXPECT_EQ(world.Stats().billboards, 0);
    EXPECT_EQ(world.Stats().trails, 1);
}

TEST_F(CullingTest, LensFlareOnlyWhenTheSourceIsOnScreenAndQualityAllows) {
    LensFlare* flare = world.CreateLensFlare();
    flare->directional = true;
    flare->direction = Vec3(0, 0, -1);  // light comes towards the camera: the sun is ahead
    world.CreateCamera();
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().flares, 1);
    flare->direction = Vec3(0, 0, 1);  // sun behind
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().flares, 0);
    // Restoring the direction leaves zero brightness as the only reason for no flare. Brightness
    // is restored below in the same way, so that the quality level is tested alone.
    flare->direction = Vec3(0, 0, -1);
    flare->brightness = 0.f;
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().flares, 0);
    flare->brightness = 1.f;
    world.SetQualityLevel(0);
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().flares, 0);
}

TEST_F(CullingTest, ImageEffectGetsASourceAndBlitsAreCounted) {
    Camera* cam = world.CreateCamera();
    world.SetScreenSize(1280, 720);
    int calls = 0;
    TexturePtr seenSource;
    auto fx = Materials::Unlit(Color(1, 1, 1), "Blur");
    // The callback captures locals of this test by reference, so no frame may be rendered with
    // this camera once the test body ends. A divisor of 4 turns 1280x720 into the 320x180 target.
    cam->onRenderImage = [&](const TexturePtr& src, const TexturePtr& dst) {
        ++calls;
        seenSource = src;
        EXPECT_EQ(dst, nullptr);
        TexturePtr small = world.GetTemporaryScaled(4);
        EXPECT_EQ(small->width, 320);
        EXPECT_EQ(small->height, 180);
        world.Blit(src, small, fx.get(), 0);
        world.Blit(small, dst, fx.get(), 1);
        world.ReleaseTemporary(small);
    };
    renderer.RenderFrame();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(seenSource);
    EXPECT_TRUE(seenSource->renderTarget);
    EXPECT_EQ(seenSource->width, 1280);
    EXPECT_EQ(world.Stats().blits, 2);
    // Released targets are reused rather than made again.
    TexturePtr again = world.GetTemporaryScaled(4);
    TexturePtr second = world.GetTemporaryScaled(4);
    // Both targets are held at once, so they must differ. After the first is released while the
    // second is still held, the next request has to return the first.
    EXPECT_NE(again, second);
    world.ReleaseTemporary(again);
    EXPECT_EQ(world.GetTemporaryScaled(4), again);
}

TEST_F(CullingTest, DestroyRemovesOnlyThatObject) {
    MeshInstance* a = world.CreateMeshInstance(box, mat, At({0, 0, 10}));
    world.CreateMeshInstance(box, mat, At({0, 0, 12}));
    world.CreateCamera();
    world.Destroy(a);
    world.Destroy(static_cast<MeshInstance*>(nullptr));
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().meshes, 1);
    world.ClearObjects();
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().cameras, 0);
}

namespace {
// The pass as it was before the flat bounds: each instance followed in turn,
// the visible ones stable-sorted. Its result is what culling must keep.
struct Reference {
    std::vector<const MeshInstance*> opaque, transparent;
    int culled = 0;
};
Reference ReferencePass(const RenderWorld& world, const Camera& camera) {
    Reference r;
    const Frustum frustum(camera);
    std::vector<std::pair<float, const MeshInstance*>> opaque, transparent;
    for (const auto& mi : world.MeshInstances()) {
        // These are skipped before the count, so hidden, meshless and empty instances are not
        // reported as culled.
        if (!mi->visible || !mi->mesh || mi->mesh->indices.empty()) continue;
        Vec3 c;
        float radius = 0.f;
        mi->WorldSphere(c, radius);
        if (!camera.DrawsLayer(mi->layer) || !frustum.Touches(c, radius)) {
            ++r.culled;
            continue;
        }
        const Material* m = mi->DrawMaterial();
        (m->IsTransparent() ? transparent : opaque).emplace_back(glm::distance(c, camera.position), mi.get());
    }
    // Stable sorting keeps the world's own order among equal distances, which leaves exactly one
    // correct result to compare with.
    std::stable_sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The render queue outranks distance here: queue 2000 at 5 units comes before queue 3000 at
    // 50, and only within one queue does the farther come first. The opaque sort above ignores the
    // queue.
    std::stable_sort(transparent.begin(), transparent.end(), [](const auto& a, const auto& b) {
        const int qa = a.second->DrawMaterial()->renderQueue, qb = b.second->DrawMaterial()->renderQueue;
        return qa != qb ? qa < qb : a.first > b.first;
    });
    for (const auto& o : opaque) r.opaque.push_back(o.second);
    for (const auto& t : transparent) r.transparent.push_back(t.second);
    return r;
}
}  // namespace

TEST_F(CullingTest, MatchesTheInstanceByInstancePassOnARandomScene) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    std::vector<MaterialPtr> mats;
    for (int k = 0; k < 6; ++k) {
        mats.push_back(Materials::Lit(Color(1, 1, 1)));
        // Materials 0 to 2 stay opaque and 3 to 5 are transparent. Only material 4 gets queue
        // 3000, so the transparent list has to be ordered by queue as well as by distance.
        if (k >= 3) mats.back()->blend = k == 5 ? BlendMode::Additive : BlendMode::Alpha;
        mats.back()->renderQueue = k == 4 ? 3000 : 2000;
    }
    MeshPtr sphere = MeshBuilder::Sphere();
    auto empty = std::make_shared<Mesh>();
    // Shape, material and layer repeat every 7, 6 and 5 instances. These numbers share no factor,
    // so all 210 combinations turn up within any 210 instances in a row.
    for (int i = 0; i < 3000; ++i) {
        Mat4 m = glm::translate(Mat4(1.f), Vec3(u(rng) * 400.f, u(rng) * 100.f, u(rng) * 400.f));
        m = glm::scale(m, Vec3(1.f + 4.f * std::fabs(u(rng))));
        MeshInstance* mi = world.CreateMeshInstance(i % 7 == 0 ? sphere : box, mats[std::size_t(i) % mats.size()], m,
                                                    i % 5);
        if (i % 31 == 0) mi->visible = false;
        // Index 37 loses its mesh and index 74 gets one without triangles; both must be skipped
        // without being counted.
        if (i % 37 == 0) mi->mesh = i % 2 ? nullptr : empty;
        if (i % 11 == 0) mi->InstanceMaterial().renderQueue = 2500;
    }
    Camera* cam = world.CreateCamera();
    struct View {
        Vec3 position;
        Vec3 euler;
        std::uint32_t mask;
    } views[] = {{{0, 0, 0}, {0, 0, 0}, 0xffffffffu},
                 {{100, 50, -300}, {20, 40, 0}, ~(1u << 2)},
                 {{0, 300, 0}, {90, 0, 0}, 1u | (1u << 4)}};
    for (const View& v : views) {
        cam->position = v.position;
        cam->rotation = Quat(glm::radians(v.euler));
        cam->cullingMask = v.mask;
        const Reference want = ReferencePass(world, *cam);
        const DrawList got = BuildDrawList(world, *cam);
        // Keeps the comparison from passing on lists that are nearly empty.
        ASSERT_GT(want.opaque.size(), 10u);
        ASSERT_GT(want.transparent.size(), 10u);
        EXPECT_EQ(got.culled, want.culled);
        ASSERT_EQ(got.opaque.size(), want.opaque.size());
        ASSERT_EQ(got.transparent.size(), want.transparent.size());
        for (std::size_t i = 0; i < want.opaque.size(); ++i) EXPECT_EQ(got.opaque[i].instance, want.opaque[i]) << i;
        for (std::size_t i = 0; i < want.transparent.size(); ++i)
            EXPECT_EQ(got.transparent[i].instance, want.transparent[i]) << i;
    }
}

namespace {
// One instance with levels told apart by their meshes; errors in the mesh's units.
struct Levels {
    // The three boxes have the same shape but are separate objects, so levels are told apart by
    // pointer; a triangle count could not do it.
    MeshPtr fine = MeshBuilder::Sphere(), mid = MeshBuilder::Box(), coarse = MeshBuilder::Box(),
            coarsest = MeshBuilder::Box();
    MeshInstance* Add(RenderWorld& world, const MaterialPtr& mat) const {
        MeshInstance* mi = world.CreateMeshInstance(fine, mat, Mat4(1.f));
        // Entries run from fine to coarse. The instance's own mesh is level 0, so the first entry
        // here is level 1.
        mi->lods = {{mid, 1.f}, {coarse, 4.f}, {coarsest, 16.f}};
        return mi;
    }
};
}  // namespace

TEST_F(CullingTest, DetailLevelFollowsTheErrorOnScreen) {
    const Levels lv;
    Camera* cam = world.CreateCamera();
    cam->farClip = 1e5f;
    world.SetScreenSize(1280, 720);
    // 720 px over a 60 degree view: one unit at distance d spans 623.5 / d px.
    const float bound = lv.fine->GetBounds().max.z;
    // An error of e units covers e * 623.5 / d pixels, and the coarsest level within the limit is
    // wanted. At 3400 the 4 unit level gives 0.73 px and the 16 unit level 2.9 px, so coarse is
    // drawn. At scale 2 those 4 units become 8, or 1.47 px, and mid is drawn instead. A limit of 0
    // keeps the full mesh.
    struct Case {
        float nearest;  // distance from the eye to the bounds
        float maxPixels;
        float scale;
        const Mesh* drawn;
    } cases[] = {
        {100.f, 1.f, 1.f, lv.fine.get()},    {600.f, 1.f, 1.f, lv.fine.get()},       {900.f, 1.f, 1.f, lv.mid.get()},
        {3400.f, 1.f, 1.f, lv.coarse.get()}, {14000.f, 1.f, 1.f, lv.coarsest.get()}, {900.f, 4.f, 1.f, lv.coarse.get()},
        {14000.f, 0.f, 1.f, lv.fine.get()},  {3400.f, 1.f, 2.f, lv.mid.get()},  // twice the size: twice the error
    };
    for (const Case& c : cases) {
        // An instance remembers its level between draws, so each case starts with a new one.
        // Clearing removes the camera too, which is why it is made again and its far plane set
        // again.
        world.ClearObjects();
        cam = world.CreateCamera();
        cam->farClip = 1e5f;
        MeshInstance* mi = lv.Add(world, mat);
        world.lodPixelError = c.maxPixels;
        mi->model = glm::scale(Mat4(1.f), Vec3(c.scale));
        cam->position = Vec3(0.f, 0.f, -(c.nearest + bound * c.scale));
        const DrawList list = BuildDrawList(world, *cam);
        ASSERT_EQ(list.opaque.size(), 1u);
        EXPECT_EQ(list.opaque[0].mesh, c.drawn) << c.nearest << " " << c.maxPixels << " " << c.scale;
        renderer.RenderFrame();
        EXPECT_EQ(world.Stats().triangles, c.drawn->TriangleCount());
    }
}

TEST_F(CullingTest, DetailLevelsTurnCoarserOnlyWellInsideTheBound) {
    const Levels lv;
    // The pixel limit, screen height and field of view stay at their defaults here, and the
    // distances below rest on 1 px, 720 rows and 60 degrees.
    MeshInstance* mi = lv.Add(world, mat);
    Camera* cam = world.CreateCamera();
    cam->farClip = 1e5f;
    const float bound = lv.fine->GetBounds().max.z;
    // The first level's error of 1 unit reaches 1 px at 623.5 and 0.75 px at 831.4.
    struct Step {
        float nearest;
        int level;
    } walk[] = {
        {500.f, 0},   {700.f, 0},  // past the bound but not well inside: stays fine
        {850.f, 1},                // well inside: coarser
        {700.f, 1},                // back inside the bound: stays coarse, no flip
        {600.f, 0},                // over the bound: finer at once
        {20000.f, 3},              // far off: straight to the coarsest
        {3000.f, 2},               // the second level's 4 units reach 0.83 px: finer at once
    };
    // The steps share one instance and their order matters, because BuildDrawList stores the
    // chosen level in it. At 700 the error is 0.89 px: too much to turn coarser, which needs 0.75
    // px, yet within the 1 px that lets a coarser level stay. So the same distance expects level 0
    // on the way out and level 1 on the way back.
    for (const Step& s : walk) {
        cam->position = Vec3(0.f, 0.f, -(s.nearest + bound));
        BuildDrawList(world, *cam);
        EXPECT_EQ(mi->DetailLevel(), s.level) << "at " << s.nearest;
    }
}
