#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/HeadlessRenderer.h"

using namespace engine;

namespace {
Mat4 At(const Vec3& p) { return glm::translate(Mat4(1.f), p); }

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
