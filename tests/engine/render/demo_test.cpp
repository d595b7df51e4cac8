#include <gtest/gtest.h>

#include "engine/render/HeadlessRenderer.h"
#include "engine/render/RenderDemo.h"

using namespace engine;

TEST(RenderDemoTest, BuildsAndDrawsHeadless) {
    RenderWorld world;
    HeadlessRenderer renderer(world);
    RenderDemo demo = BuildRenderDemo(world);
    ASSERT_TRUE(demo.camera && demo.jetA && demo.afterburner && demo.trail);
    EXPECT_TRUE(world.fog.enabled);
    for (int f = 0; f < 60; ++f) {
        AnimateRenderDemo(world, f / 60.f);
        world.Update(1.f / 60.f, 1.f / 60.f);
        renderer.RenderFrame();
    }
    const FrameStats& st = world.Stats();
    EXPECT_EQ(st.cameras, 1);
    EXPECT_GE(st.meshes, 5);  // terrain, sea, buildings and both jets
    EXPECT_GT(st.particles, 20);
    EXPECT_EQ(st.trails, 1);
    // Both jets are in view: in front of the camera and inside the screen.
    for (MeshInstance* jet : {demo.jetA, demo.jetB}) {
        Vec3 s = demo.camera->WorldToScreenPoint(Vec3(jet->model[3]));
        EXPECT_GT(s.z, 0.f);
        EXPECT_GT(s.x, 0.f);
        EXPECT_LT(s.x, 1280.f);
        EXPECT_GT(s.y, 0.f);
        EXPECT_LT(s.y, 720.f);
    }
    // The jet flies above the ground under it.
    Vec3 a(demo.jetA->model[3]);
    EXPECT_GT(a.y, DemoTerrainHeight(a.x, a.z));
}

TEST(RenderDemoTest, AnimatingAClearedWorldIsHarmless) {
    RenderWorld world;
    BuildRenderDemo(world);
    world.ClearObjects();
    AnimateRenderDemo(world, 1.f);
    AnimateRenderDemo(world, 2.f);
    EXPECT_TRUE(world.MeshInstances().empty());
}
