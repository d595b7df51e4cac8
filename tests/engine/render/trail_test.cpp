#include <gtest/gtest.h>

#include "engine/render/Trail.h"

using namespace engine;

TEST(TrailTest, PointsExpireAfterTheirTime) {
    Trail t;
    t.time = 1.f;
    t.minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) {
        t.SetPosition(Vec3(0, 0, float(i)));
        t.Update(0.25f);
    }
    // Laid at 0.25 .. 2.5; at 2.5 only the ones laid at 1.5 or later remain.
    ASSERT_EQ(t.Points().size(), 5u);
    EXPECT_FLOAT_EQ(t.Points().front().position.z, 5.f);
    EXPECT_FLOAT_EQ(t.Points().back().position.z, 9.f);
    t.emitting = false;
    t.Update(0.5f);
    EXPECT_EQ(t.Points().size(), 3u);
    t.Update(1.f);
    EXPECT_TRUE(t.Points().empty());
}

TEST(TrailTest, MinimumDistanceAndClear) {
    Trail t;
    t.minVertexDistance = 1.f;
    t.time = 10.f;
    for (float z : {0.f, 0.2f, 0.5f, 1.1f, 1.3f, 2.2f}) {
        t.SetPosition(Vec3(0, 0, z));
        t.Update(0.1f);
    }
    ASSERT_EQ(t.Points().size(), 3u);  // 0, 1.1, 2.2
    EXPECT_FLOAT_EQ(t.Points()[1].position.z, 1.1f);
    t.Clear();
    EXPECT_TRUE(t.Points().empty());
    // After a clear the trail starts again where the object is (no streak
    // back to where it was before a teleport).
    t.SetPosition(Vec3(100, 0, 0));
    t.Update(0.1f);
    ASSERT_EQ(t.Points().size(), 1u);
    EXPECT_FLOAT_EQ(t.Points()[0].position.x, 100.f);
}

TEST(TrailTest, WidthAndColourByAge) {
    Trail t;
    t.time = 2.f;
    t.startWidth = 2.f;
    t.endWidth = 0.f;
    t.startColor = Color(1, 1, 1, 1);
    t.endColor = Color(1, 1, 1, 0);
    t.SetPosition(Vec3(0.f));
    t.Update(0.f);
    t.Update(1.f);
    ASSERT_EQ(t.Points().size(), 1u);
    EXPECT_FLOAT_EQ(t.WidthAt(t.Points()[0]), 1.f);
    EXPECT_FLOAT_EQ(t.ColorAt(t.Points()[0]).a, 0.5f);
}
