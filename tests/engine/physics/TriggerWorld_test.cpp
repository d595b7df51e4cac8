/*
 * Drives TriggerWorld through adding, posing, switching and removing volumes, and checks the enter
 * events that Step returns. A pair is reported only in the step where it starts to overlap, so the
 * number of Step calls between two changes is part of what a test says. WereOverlapping shows the
 * pairs the world currently remembers, including those that gave no new event. One test replays
 * random scenes against an all-pairs check built from PlaceShape and Overlaps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "engine/physics/Overlap.h"
#include "engine/physics/TriggerWorld.h"

using namespace engine;

namespace {
const Quat kIdentity(1.f, 0.f, 0.f, 0.f);

// googletest builds a new fixture for each test, so no volume or remembered pair carries over.
struct Fixture : ::testing::Test {
    TriggerWorld world;
    // Add takes no position, so the pose is set before the first Step can see the volume.
    VolumeId Sphere(uint64_t owner, Vec3 at, float r = 1.f) {
        VolumeId id = world.Add(TriggerShape::Sphere(r), owner);
        world.SetPose(id, at, kIdentity);
        return id;
    }
    // Advances the world as well as counting: the events of that step are used up, and a second
    // call reports only newer ones.
    std::size_t StepCount() { return world.Step().size(); }
};
}  // namespace

using TriggerWorldTest = Fixture;

TEST_F(TriggerWorldTest, ReportsEnterOnceUntilThePairSeparates) {
    VolumeId a = Sphere(1, {0, 0, 0});
    VolumeId b = Sphere(2, {1.5f, 0, 0});
    const auto& first = world.Step();
    ASSERT_EQ(first.size(), 1u);
    // An event puts the smaller id first, whatever order the volumes were added or moved in.
    EXPECT_EQ(first[0].a, std::min(a, b));
    EXPECT_EQ(first[0].b, std::max(a, b));
    EXPECT_EQ(first[0].ownerA, world.Owner(first[0].a));
    EXPECT_EQ(first[0].ownerB, world.Owner(first[0].b));
    EXPECT_TRUE(world.WereOverlapping(b, a));
    EXPECT_EQ(StepCount(), 0u);  // still overlapping: no second enter
    world.SetPose(b, {0.5f, 0, 0}, kIdentity);
    EXPECT_EQ(StepCount(), 0u);  // moved but still inside
    world.SetPose(b, {5, 0, 0}, kIdentity);
    EXPECT_EQ(StepCount(), 0u);  // no exit events
    EXPECT_FALSE(world.WereOverlapping(a, b));
    world.SetPose(b, {1, 0, 0}, kIdentity);
    EXPECT_EQ(StepCount(), 1u);  // entered again
}

TEST_F(TriggerWorldTest, DisabledVolumeDropsItsPairsAndReentersWhenEnabled) {
    VolumeId a = Sphere(1, {0, 0, 0});
    VolumeId b = Sphere(2, {1, 0, 0});
    VolumeId c = Sphere(3, {-1.2f, 0, 0});
    // The step must run before a is disabled, so that there are remembered pairs to drop.
    EXPECT_EQ(StepCount(), 2u);  // a-b and a-c; b and c are 2.2 apart
    world.SetEnabled(a, false);
    EXPECT_FALSE(world.IsEnabled(a));
    EXPECT_EQ(StepCount(), 0u);
    EXPECT_FALSE(world.WereOverlapping(a, b));
    EXPECT_FALSE(world.WereOverlapping(a, c));
    world.SetEnabled(a, true);
    // Both pairs are reported again although nothing moved, because disabling a made the world
    // forget them.
    EXPECT_EQ(StepCount(), 2u);
}

TEST_F(TriggerWorldTest, AddedDisabledVolumeIsIgnored) {
    Sphere(1, {0, 0, 0});
    VolumeId quiet = world.Add(TriggerShape::Sphere(1), 2, false);
    // A disabled volume still takes a pose, and that pose counts once it is enabled.
    world.SetPose(quiet, {0.5f, 0, 0}, kIdentity);
    EXPECT_EQ(StepCount(), 0u);
    world.SetEnabled(quiet, true);
    EXPECT_EQ(StepCount(), 1u);
}

TEST_F(TriggerWorldTest, RemovedVolumeDropsPairsAndStaleIdsAreIgnored) {
    VolumeId a = Sphere(1, {0, 0, 0});
    VolumeId b = Sphere(2, {1, 0, 0});
    EXPECT_EQ(StepCount(), 1u);
    EXPECT_TRUE(world.Remove(b));
    // The id went stale with the first call. From here on, calls with it return false, or owner 0,
    // and change nothing.
    EXPECT_FALSE(world.Remove(b));
    EXPECT_FALSE(world.Contains(b));
    // No Step has run since the removal: the pair is dropped at once.
    EXPECT_FALSE(world.WereOverlapping(a, b));
    EXPECT_FALSE(world.SetPose(b, {0, 0, 0}, kIdentity));
    EXPECT_FALSE(world.SetEnabled(b, true));
    EXPECT_EQ(world.Owner(b), 0u);
    // A new volume in the freed slot gets a new id and its own enter event.
    VolumeId c = Sphere(3, {1, 0, 0});
    EXPECT_NE(c, b);
    const auto& ev = world.Step();
    ASSERT_EQ(ev.size(), 1u);
    // Either order is accepted, so the test does not rely on how the new id compares with the old
    // ones.
    EXPECT_TRUE((ev[0].a == a && ev[0].b == c) || (ev[0].a == c && ev[0].b == a));
    EXPECT_EQ(world.Count(), 2u);
}

TEST_F(TriggerWorldTest, RemovingOneVolumeKeepsTheOthersAddressable) {
    // Removal moves the last volume into the hole; its id must still work.
    VolumeId a = Sphere(1, {0, 0, 0});
    Sphere(2, {50, 0, 0});
    VolumeId c = Sphere(3, {100, 0, 0});
    world.Remove(a);
    // c now lies 0.5 from the volume at x = 50, which gives the single event below. Moving the
    // wrong volume would give none.
    EXPECT_TRUE(world.SetPose(c, {50.5f, 0, 0}, kIdentity));
    EXPECT_EQ(world.Owner(c), 3u);
    EXPECT_EQ(StepCount(), 1u);
}

TEST_F(TriggerWorldTest, VolumesOfOneOwnerDoNotTriggerEachOther) {
    Sphere(7, {0, 0, 0});
    Sphere(7, {0.5f, 0, 0});
    EXPECT_EQ(StepCount(), 0u);
    Sphere(0, {0.2f, 0, 0});  // owner 0: no owner, meets both
    Sphere(0, {0.3f, 0, 0});
    // Four volumes make six pairs, less the one between the two volumes of owner 7.
    EXPECT_EQ(StepCount(), 5u);
}

TEST_F(TriggerWorldTest, ShapeChangeTakesEffectNextStep) {
    VolumeId a = Sphere(1, {0, 0, 0}, 0.5f);
    Sphere(2, {3, 0, 0}, 0.5f);
    EXPECT_EQ(StepCount(), 0u);
    // The spheres have a gap of 2 between them. A capsule of height 6 along x reaches x = 3, past
    // the other sphere's near side at 2.5.
    world.SetShape(a, TriggerShape::Capsule(0.5f, 6.f, 0));
    EXPECT_EQ(StepCount(), 1u);
}

TEST_F(TriggerWorldTest, MatchesBruteForceOverManyMovingVolumes) {
    // Mixed shapes in a crowded box; every step the pairs the sweep finds must
    // equal the all-pairs exact test, and the events must be the new pairs.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> pos(-20.f, 20.f), size(0.3f, 2.5f), unit(-1.f, 1.f);
    // Keeps its own copy of shape and pose, so the expected pairs are worked out without asking
    // the world for them.
    struct Body { VolumeId id; TriggerShape shape; Vec3 p; Quat q; };
    std::vector<Body> bodies;
    for (int i = 0; i < 300; ++i) {
        // Kinds alternate by i % 3, and the capsules switch between the y and z axes.
        TriggerShape s = i % 3 == 0   ? TriggerShape::Sphere(size(gen))
                         : i % 3 == 1 ? TriggerShape::Box(Vec3(size(gen), size(gen), size(gen)))
                                      : TriggerShape::Capsule(size(gen) * 0.5f, size(gen) * 3, i % 2 ? 1 : 2);
        // Each body has its own nonzero owner, otherwise the world would skip pairs that the
        // all-pairs check counts. The big volumes start at owner 1300, clear of 1 to 300.
        bodies.push_back({world.Add(s, uint64_t(i + 1)), s, {}, {}});
    }
    // A few volumes far bigger than the rest (terrain-sized boxes, a long beam)
    // cover too many grid cells and take the all-pairs path.
    for (TriggerShape s : {TriggerShape::Sphere(30.f), TriggerShape::Box(Vec3(40.f, 3.f, 25.f)),
                           TriggerShape::Capsule(1.f, 150.f, 0)})
        bodies.push_back({world.Add(s, 1000 + bodies.size()), s, {}, {}});
    std::set<std::pair<VolumeId, VolumeId>> previous;
    for (int step = 0; step < 6; ++step) {
        for (Body& b : bodies) {
            b.p = Vec3(pos(gen), pos(gen), pos(gen));
            b.q = glm::normalize(Quat(unit(gen), unit(gen), unit(gen), unit(gen)));
            world.SetPose(b.id, b.p, b.q);
        }
        // From step 3 on one body is off, so its pairs must vanish while the rest carry on.
        if (step == 3) world.SetEnabled(bodies[0].id, false);
        std::set<std::pair<VolumeId, VolumeId>> expected;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            if (!world.IsEnabled(bodies[i].id)) continue;
            WorldShape wi = PlaceShape(bodies[i].shape, bodies[i].p, bodies[i].q);
            for (std::size_t j = i + 1; j < bodies.size(); ++j) {
                if (!world.IsEnabled(bodies[j].id)) continue;
                if (Overlaps(wi, PlaceShape(bodies[j].shape, bodies[j].p, bodies[j].q)))
                    expected.insert(std::minmax(bodies[i].id, bodies[j].id));
            }
        }
        // Events carry the smaller id first, as std::minmax does above, so the two sets compare
        // directly.
        std::set<std::pair<VolumeId, VolumeId>> entered;
        for (const TriggerEnter& e : world.Step()) entered.insert({e.a, e.b});
        std::set<std::pair<VolumeId, VolumeId>> fresh;
        for (const auto& p : expected)
            if (!previous.count(p)) fresh.insert(p);
        EXPECT_EQ(entered, fresh) << "step " << step;
        // Pairs that lasted from an earlier step give no event, so they are checked here.
        for (const auto& p : expected) EXPECT_TRUE(world.WereOverlapping(p.first, p.second));
        ASSERT_GT(expected.size(), 20u);  // the scene is crowded enough to matter
        // Shows that the big volumes really took the separate path; without this the test could
        // pass and never reach it.
        EXPECT_GE(world.LastOversizeCount(), 1u);
        previous = expected;
    }
}

TEST_F(TriggerWorldTest, NonFinitePoseIsLeftOutWithoutHarm) {
    VolumeId a = Sphere(1, {0, 0, 0});
    VolumeId b = Sphere(2, {0.5f, 0, 0});
    Sphere(3, {0.2f, 0, 0});
    world.SetPose(b, {NAN, 0, 0}, kIdentity);
    // Only the volumes of owners 1 and 3 meet; NaN keeps b out of its pairs without disturbing
    // theirs.
    EXPECT_EQ(StepCount(), 1u);
    EXPECT_FALSE(world.WereOverlapping(a, b));
    world.SetPose(b, {0.5f, 0, 0}, kIdentity);
    // With a finite pose b enters against both others, while their own pair is not reported again.
    EXPECT_EQ(StepCount(), 2u);
}
