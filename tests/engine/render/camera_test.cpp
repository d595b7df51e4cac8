/*
 * Checks the camera's mapping between world points, screen pixels and viewport fractions against
 * values worked out by hand. Each camera test builds its own world, makes a camera from it and
 * sets the camera's fields directly; the mapping has to pick up such changes at the next call,
 * with no update step between. The screen is 1280x720 unless a test sets a size or gives the
 * camera a render target. Depth is measured along the view direction, in world units. The last two
 * tests cover a mask helper and the choice of the headless renderer.
 */
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RendererFactory.h"

using namespace engine;

namespace {
struct ScreenCase {
    const char* what;
    Vec3 world;
    Vec3 expected;  // pixels, origin bottom-left, z = depth
};
}  // namespace

TEST(CameraTest, WorldToScreenOnTheDefaultVirtualScreen) {
    RenderWorld world;  // headless: 1280x720 unless told otherwise
    Camera* cam = world.CreateCamera();
    cam->fieldOfView = 90.f;  // tan(45) = 1: a point at depth d and height d is at the top edge
    const float aspect = 1280.f / 720.f;
    // At 90 degrees the half height at depth d is d and the half width is d * aspect. So x = -5 *
    // aspect at depth 10 lies halfway from the centre to the left edge: 640 - 320 = 320.
    const ScreenCase cases[] = {
        {"centre", {0, 0, 10}, {640, 360, 10}},
        {"top edge", {0, 10, 10}, {640, 720, 10}},
        {"bottom edge", {0, -10, 10}, {640, 0, 10}},
        {"right edge (+x is right)", {10 * aspect, 0, 10}, {1280, 360, 10}},
        {"left quarter", {-5 * aspect, 0, 10}, {320, 360, 10}},
        {"far", {0, 0, 500}, {640, 360, 500}},
    };
    for (const ScreenCase& c : cases) {
        Vec3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(s.y, c.expected.y, 0.05f) << c.what;
        EXPECT_NEAR(s.z, c.expected.z, 1e-3f) << c.what;
    }
}

TEST(CameraTest, PointsBehindTheCameraHaveDepthAtMostZero) {
    RenderWorld world;
    Camera* cam = world.CreateCamera();
    cam->position = Vec3(100, 20, 50);
    // Looking along world +x (a quarter turn about y).
    cam->rotation = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0));
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(130, 20, 50)).z, 30.f, 1e-3f);
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(70, 20, 50)).z, 0.f);
    // Only z is checked, because a perspective divide by a depth of about 0 leaves no meaningful
    // pixel position.
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(100, 25, 50)).z, 0.f, 1e-3f);  // beside it: depth 0
    Vec3 centre = cam->WorldToScreenPoint(Vec3(130, 20, 50));
    EXPECT_NEAR(centre.x, 640.f, 0.05f);
    EXPECT_NEAR(centre.y, 360.f, 0.05f);
    // Left-handed: turning right about +y, world +z ends up on the camera's left.
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(130, 20, 60)).x, 640.f);
}

TEST(CameraTest, ViewportRectAndScreenSizeShapeThePixels) {
    RenderWorld world;
    world.SetScreenSize(800, 600);
    Camera* cam = world.CreateCamera();
    cam->viewport = {0.5f, 0.f, 0.5f, 1.f};  // right half
    // The rect starts at pixel 400 and is 400 wide, so its centre is 400 + 200 = 600. The viewport
    // point stays at 0.5 because it is relative to the rect. On the 1000 pixel screen below, the
    // same centre moves to 500 + 250 = 750.
    Vec3 s = cam->WorldToScreenPoint(Vec3(0, 0, 10));
    EXPECT_NEAR(s.x, 600.f, 0.05f);
    EXPECT_NEAR(s.y, 300.f, 0.05f);
    Vec3 v = cam->WorldToViewportPoint(Vec3(0, 0, 10));
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 400.f / 600.f);
    // A later screen change reaches cameras made before it.
    world.SetScreenSize(1000, 500);
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(0, 0, 10)).x, 750.f, 0.05f);
}

TEST(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    RenderWorld world;
    Camera* cam = world.CreateCamera();
    cam->position = Vec3(3, 4, -5);
    cam->rotation = glm::normalize(Quat(glm::radians(Vec3(10.f, 35.f, 5.f))));
    cam->fieldOfView = 50.f;
    for (const Vec3& p : {Vec3(10, 2, 30), Vec3(-20, 15, 80), Vec3(3, 4, 1)}) {
        Vec3 s = cam->WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0.f);
        Vec3 back = cam->ScreenToWorldPoint(s);
        // The allowed error grows with the distance from the camera, as float rounding does.
        EXPECT_NEAR(glm::distance(back, p), 0.f, 1e-3f * glm::length(p - cam->position));
    }
}

TEST(CameraTest, ViewProjectionMatchesTheScreenMapping) {
    RenderWorld world;
    Camera* cam = world.CreateCamera();
    cam->position = Vec3(0, 10, 0);
    cam->rotation = Quat(glm::radians(Vec3(20.f, -40.f, 0.f)));
    Vec3 p(-30, 0, 40);
    Vec4 clip = cam->ViewProjection() * Vec4(p, 1.f);
    Vec3 v = cam->WorldToViewportPoint(p);
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, v.x, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, v.y, 1e-5f);
    EXPECT_NEAR(clip.w, v.z, 1e-3f);  // the clip w is the depth in front
    Vec4 inView = cam->ViewMatrix() * Vec4(cam->position + cam->Forward() * 7.f, 1.f);
    EXPECT_NEAR(inView.z, 7.f, 1e-4f);
    EXPECT_NEAR(inView.x, 0.f, 1e-4f);
}

TEST(CameraTest, RenderTargetSetsThePixelSize) {
    RenderWorld world;
    Camera* cam = world.CreateCamera();
    cam->target = Textures::RenderTarget(256, 128);
    // The upper half of a target 128 pixels high starts at 64 and is 64 high, so its centre lies
    // at 64 + 32 = 96.
    cam->viewport = {0.f, 0.5f, 1.f, 0.5f};
    EXPECT_FLOAT_EQ(cam->PixelWidth(), 256.f);
    EXPECT_FLOAT_EQ(cam->PixelHeight(), 64.f);
    EXPECT_FLOAT_EQ(cam->PixelY(), 64.f);
    Vec3 s = cam->WorldToScreenPoint(Vec3(0, 0, 5));
    EXPECT_NEAR(s.x, 128.f, 0.05f);
    EXPECT_NEAR(s.y, 96.f, 0.05f);
}

TEST(CameraTest, LayerFromOneBitMask) {
    // An empty mask gives 0, the same as layer 0. With several bits set the lowest one wins: bits
    // 4 and 8 give 4.
    const std::pair<std::uint32_t, int> cases[] = {{1u, 0}, {1u << 9, 9}, {1u << 31, 31}, {0u, 0}, {(1u << 4) | (1u << 8), 4}};
    for (auto [mask, layer] : cases) EXPECT_EQ(LayerFromMask(mask), layer) << std::hex << mask;
}

TEST(RendererFactoryTest, HeadlessRunsGetTheCountingRenderer) {
    RenderWorld world;
    auto r = MakeRenderer(world, true);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsHeadless());
    // Starting at -1 shows that ReadPixels really writes the zero size.
    int w = -1, h = -1;
    EXPECT_TRUE(r->ReadPixels(w, h).empty());
    EXPECT_EQ(w, 0);
    engine::Log::SetEchoToStderr(false);
    EXPECT_FALSE(r->SaveScreenshot("never-written.png"));  // no picture headless
    engine::Log::SetEchoToStderr(true);
}
