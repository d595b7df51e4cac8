/*
 * Checks the exact overlap tests, the bounding boxes and the distance functions for spheres, boxes
 * and capsules. A local shape is first turned into a WorldShape by PlaceShape, which applies
 * position, rotation and scale, and that result is what Overlaps, Bounds and the box distances
 * take. Expected values come from hand geometry, except for the segment to box distance, which is
 * compared with a brute-force minimum. The distance functions return squares, so expected values
 * must be squared too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Overlap.h"

using namespace engine;

namespace {
// Half the diagonal of a square with half side 1: how far the cube below reaches along an axis
// once it is turned by 45 degrees.
const float kRoot2 = std::sqrt(2.f);

Quat AxisAngle(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }
const Quat kIdentity(1.f, 0.f, 0.f, 0.f);

// A local shape with the arguments PlaceShape needs; the defaults leave it unmoved, unturned and
// unscaled.
struct Posed {
    TriggerShape shape;
    Vec3 position{0.f};
    Quat rotation = kIdentity;
    Vec3 scale{1.f};
};

struct PairCase {
    const char* name;
    Posed a, b;
    bool overlap;
};

Posed At(TriggerShape s, Vec3 p, Quat r = kIdentity, Vec3 scale = Vec3(1.f)) { return {s, p, r, scale}; }
}  // namespace

// Many rows sit just either side of the contact distance, so a small error in one shape pair flips
// a result. Exact contact counts as overlap: two unit spheres 2 apart are expected to meet.
TEST(Overlap, ShapePairTable) {
    const TriggerShape unitSphere = TriggerShape::Sphere(1.f);
    const TriggerShape halfSphere = TriggerShape::Sphere(0.5f);
    // Box takes half extents, so this cube spans -1 to 1 and a unit sphere touches its face from x
    // = 2.
    const TriggerShape cube = TriggerShape::Box(Vec3(1.f));
    const TriggerShape smallCube = TriggerShape::Box(Vec3(0.5f));
    // The arguments are radius, full height with both caps, and axis. Half of 3 less the radius
    // 0.5 leaves a segment end at 1 and a tip at 1.5.
    const TriggerShape capY = TriggerShape::Capsule(0.5f, 3.f, 1);  // segment y in [-1, 1]
    const TriggerShape capX = TriggerShape::Capsule(0.5f, 3.f, 0);
    const TriggerShape capZ = TriggerShape::Capsule(0.5f, 3.f, 2);
    const Quat y45 = AxisAngle(45, {0, 1, 0});
    const Quat z45 = AxisAngle(45, {0, 0, 1});

    // Some distances worked out: a sphere at (1.7, 1.7) is 0.7 from the cube's edge on both axes,
    // 0.99 in all, but 1.02 at 1.72. Near a capsule end, (0.6, 1.79) lies 0.99 from the segment
    // end (0, 1), within the summed radii of 1. A capsule of height 1 and radius 1 has no segment
    // left and acts as a unit sphere, reaching 1.5 with the half sphere. The offset centre (0, 0,
    // 3) turns by 90 degrees about y to (3, 0, 0).
    const PairCase cases[] = {
        {"spheres touching", At(unitSphere, {0, 0, 0}), At(unitSphere, {2, 0, 0}), true},
        {"spheres just apart", At(unitSphere, {0, 0, 0}), At(unitSphere, {2.01f, 0, 0}), false},
        {"sphere on box face", At(unitSphere, {2, 0, 0}), At(cube, {0, 0, 0}), true},
        {"sphere off box face", At(unitSphere, {2.01f, 0, 0}), At(cube, {0, 0, 0}), false},
        {"sphere near box corner", At(unitSphere, {1.7f, 1.7f, 0}), At(cube, {0, 0, 0}), true},
        {"sphere beyond box corner", At(unitSphere, {1.72f, 1.72f, 0}), At(cube, {0, 0, 0}), false},
        {"sphere reaches rotated box corner", At(halfSphere, {1.9f, 0, 0}), At(cube, {0, 0, 0}, y45), true},
        {"sphere misses rotated box corner", At(halfSphere, {1.95f, 0, 0}), At(cube, {0, 0, 0}, y45), false},
        {"sphere inside box", At(TriggerShape::Sphere(0.1f), {0.2f, 0.1f, 0}), At(cube, {0, 0, 0}), true},
        {"boxes face to face", At(smallCube, {0, 0, 0}), At(smallCube, {1, 0, 0}), true},
        {"boxes just apart", At(smallCube, {0, 0, 0}), At(smallCube, {1.01f, 0, 0}), false},
        {"rotated box corner into face", At(cube, {0, 0, 0}), At(cube, {1 + kRoot2 - 0.01f, 0, 0}, z45), true},
        {"rotated box corner short of face", At(cube, {0, 0, 0}), At(cube, {1 + kRoot2 + 0.01f, 0, 0}, z45), false},
        // Only the cross product of the two edge directions separates these.
        {"crossed box edges apart", At(cube, {0, 0, 0}, y45), At(cube, {2 * kRoot2 + 0.01f, 0, 0}, z45), false},
        {"crossed box edges meet", At(cube, {0, 0, 0}, y45), At(cube, {2 * kRoot2 - 0.01f, 0, 0}, z45), true},
        {"box inside box", At(smallCube, {0.1f, 0, 0}, z45), At(cube, {0, 0, 0}), true},
        {"parallel capsules touching", At(capY, {0, 0, 0}), At(capY, {1, 0.5f, 0}), true},
        {"parallel capsules apart", At(capY, {0, 0, 0}), At(capY, {1.01f, 0.5f, 0}), false},
        {"crossed capsules touching", At(capX, {0, 0, 0}), At(capZ, {0, 1, 0}), true},
        {"crossed capsules apart", At(capX, {0, 0, 0}), At(capZ, {0, 1.01f, 0}), false},
        {"capsules end to end", At(capY, {0, 0, 0}), At(capY, {0, 2.99f, 0}), true},
        {"capsules end to end apart", At(capY, {0, 0, 0}), At(capY, {0, 3.01f, 0}), false},
        {"sphere on capsule end", At(halfSphere, {0, 2, 0}), At(capY, {0, 0, 0}), true},
        {"sphere past capsule end", At(halfSphere, {0, 2.01f, 0}), At(capY, {0, 0, 0}), false},
        {"sphere at capsule end rim", At(halfSphere, {0.6f, 1.79f, 0}), At(capY, {0, 0, 0}), true},
        {"sphere past capsule end rim", At(halfSphere, {0.6f, 1.81f, 0}), At(capY, {0, 0, 0}), false},
        {"sphere beside capsule side", At(halfSphere, {0.99f, -0.3f, 0}), At(capY, {0, 0, 0}), true},
        {"capsule side on box", At(capY, {1.5f, 0, 0}), At(cube, {0, 0, 0}), true},
        {"capsule side off box", At(capY, {1.51f, 0, 0}), At(cube, {0, 0, 0}), false},
        {"capsule end on box", At(capY, {0, 2.49f, 0}), At(cube, {0, 0, 0}), true},
        {"capsule end above box", At(capY, {0, 2.51f, 0}), At(cube, {0, 0, 0}), false},
        {"capsule through box", At(capX, {0, 0.2f, 0}, AxisAngle(30, {0, 1, 0})), At(cube, {0, 0, 0}), true},
        {"lying capsule over rotated box edge", At(capZ, {0, kRoot2 + 0.51f, 0}), At(cube, {0, 0, 0}, z45), false},
        {"lying capsule on rotated box edge", At(capZ, {0, kRoot2 + 0.49f, 0}), At(cube, {0, 0, 0}, z45), true},
        {"capsule rotated to horizontal", At(capY, {0, 1.6f, 0}, AxisAngle(90, {1, 0, 0})), At(cube, {0, 0, 0}), false},
        {"capsule upright", At(capY, {0, 1.6f, 0}), At(cube, {0, 0, 0}), true},
        {"scaled sphere reaches", At(halfSphere, {0, 0, 0}, kIdentity, Vec3(2.f)), At(halfSphere, {1.4f, 0, 0}), true},
        {"unscaled sphere does not", At(halfSphere, {0, 0, 0}), At(halfSphere, {1.4f, 0, 0}), false},
        {"scaled box reaches", At(cube, {0, 0, 0}, kIdentity, Vec3(2, 1, 1)), At(halfSphere, {2.4f, 0, 0}), true},
        {"short capsule is a sphere", At(TriggerShape::Capsule(1.f, 1.f), {0, 0, 0}), At(halfSphere, {0, 1.49f, 0}), true},
        {"offset centre moves the volume", At(TriggerShape::Sphere(0.5f, {0, 0, 3}), {0, 0, 0}, AxisAngle(90, {0, 1, 0})),
         At(halfSphere, {3, 0, 0}), true},
    };
    for (const PairCase& c : cases) {
        WorldShape a = PlaceShape(c.a.shape, c.a.position, c.a.rotation, c.a.scale);
        WorldShape b = PlaceShape(c.b.shape, c.b.position, c.b.rotation, c.b.scale);
        EXPECT_EQ(Overlaps(a, b), c.overlap) << c.name;
        // Overlaps takes two shapes of different kinds in either order, so each row is run both
        // ways to cover both.
        EXPECT_EQ(Overlaps(b, a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(Overlap, BoundsEncloseRotatedShapes) {
    // Turning about z widens x and y to the half diagonal and leaves z at 1.
    WorldShape box = PlaceShape(TriggerShape::Box(Vec3(1.f)), {0, 0, 0}, AxisAngle(45, {0, 0, 1}));
    Aabb b = Bounds(box);
    EXPECT_NEAR(b.max.x, kRoot2, 1e-5);
    EXPECT_NEAR(b.max.y, kRoot2, 1e-5);
    EXPECT_NEAR(b.max.z, 1.f, 1e-5);
    // The upright capsule is laid along x: its half length 1.5 about x = 5 gives 3.5 to 6.5, and
    // only the radius remains in y.
    WorldShape cap = PlaceShape(TriggerShape::Capsule(0.5f, 3.f, 1), {5, 0, 0}, AxisAngle(90, {0, 0, 1}));
    Aabb c = Bounds(cap);
    EXPECT_NEAR(c.min.x, 3.5f, 1e-5);
    EXPECT_NEAR(c.max.x, 6.5f, 1e-5);
    EXPECT_NEAR(c.max.y, 0.5f, 1e-5);
}

TEST(Overlap, SegmentBoxDistanceMatchesDenseSampling) {
    // The exact piecewise minimum never exceeds a sampled one and is close to it.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-3.f, 3.f);
    for (int trial = 0; trial < 300; ++trial) {
        // Four random numbers are not a rotation until they are scaled to unit length.
        Quat r = glm::normalize(Quat(u(gen), u(gen), u(gen), u(gen)));
        WorldShape box = PlaceShape(TriggerShape::Box(Vec3(0.3f + std::fabs(u(gen)) / 3, 0.5f, 0.2f + std::fabs(u(gen)) / 4)),
                                    {u(gen) / 3, u(gen) / 3, u(gen) / 3}, r);
        Vec3 a(u(gen), u(gen), u(gen)), b(u(gen), u(gen), u(gen));
        float exact = SegmentBoxDistance2(a, b, box);
        float sampled = 1e30f;
        // Both ends are sampled. A segment is at most 6 * sqrt(3), about 10.4, long, so samples
        // lie up to 0.0026 apart and the true nearest point is within 0.0013 of one.
        for (int k = 0; k <= 4000; ++k) sampled = std::min(sampled, PointBoxDistance2(a + (b - a) * (k / 4000.f), box));
        EXPECT_LE(exact, sampled + 1e-5f) << trial;
        // Roots are compared because the sampling bound holds for distances, not their squares;
        // 0.0013 fits inside the 0.002 allowed.
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 2e-3f) << trial;
    }
}

TEST(Overlap, SegmentSegmentDistanceCases) {
    // Parallel overlapping, parallel offset past the ends, degenerate points.
    EXPECT_NEAR(SegmentSegmentDistance2({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}), 1.f, 1e-6);
    // On one line with a gap from x = 1 to x = 3: distance 2, squared 4.
    EXPECT_NEAR(SegmentSegmentDistance2({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}), 4.f, 1e-6);
    EXPECT_NEAR(SegmentSegmentDistance2({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0}), 4.f, 1e-6);
    // A point against a segment whose nearest point, (0, 1, 0), is inside it and not at an end.
    EXPECT_NEAR(SegmentSegmentDistance2({0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {1, 1, 0}), 1.f, 1e-6);
    // Perpendicular segments that cross when seen along z and are 2 apart in it.
    EXPECT_NEAR(SegmentSegmentDistance2({-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}), 4.f, 1e-6);
}
