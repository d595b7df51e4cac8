/*
 * Checks the engine's seeded random generator, first against exact numbers and then against the
 * ranges and shapes its draws must keep. Several tests run a second generator from the same seed
 * and repeat the draws by hand, so one extra or missing draw would put the two out of step. The
 * last tests cover the shuffle and the two shared generators, which are seeded together but
 * advance separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/math/Random.h"

using namespace engine;

TEST(Random, DrawProcedureMatchesTheDocumentedMapping) {
    // The standard fixes mt19937's output, so these mappings hold on every platform.
    Random r(1234);
    std::mt19937 ref(1234);
    EXPECT_EQ(r.Value(), static_cast<float>(ref() / 4294967295.0));
    uint32_t u = ref();
    EXPECT_EQ(r.Range(-2.f, 6.f), static_cast<float>(-2.0 + 8.0 * (u / 4294967295.0)));
    // span 10 divides nothing evenly: rejection limit 2^32 - 6.
    uint32_t w = ref();
    // 4294967296 leaves 6 when divided by 10, so draws from 4294967290 up would favour the results
    // 5 to 10. Below the limit one draw is enough and ref stays in step; w = 23 would give 5 + 3 =
    // 8.
    ASSERT_LT(w, 4294967290u);
    EXPECT_EQ(r.Range(5, 15), 5 + static_cast<int>(w % 10));
}

TEST(Random, DefaultSeedIsMt19937Default) {
    Random r;
    EXPECT_EQ(r.NextU32(), 3499211612u);  // first output of mt19937 with seed 5489
}

TEST(Random, SameSeedSameSequence) {
    Random a(77), b(77), c(78);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // Two seeds may agree on a single draw, so one difference in a hundred is enough.
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntRangeExcludesTopAndCoversAll) {
    Random r(9);
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        int v = r.Range(-40, 39);
        ASSERT_GE(v, -40);
        ASSERT_LT(v, 39);
        seen.insert(v);
    }
    // The possible values are -40 to 38, which makes 79, and 4000 draws give each about fifty
    // chances.
    EXPECT_EQ(seen.size(), 79u);
    EXPECT_EQ(r.Range(5, 5), 5);
    // A reversed range gives back its first argument, as the empty one does.
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(5, 6), 5);
    // The widest span does not overflow.
    for (int i = 0; i < 100; ++i) {
        int v = r.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }
    for (int i = 0; i < 100; ++i) {
        int v = r.Range(111111, 999999);
        ASSERT_GE(v, 111111);
        ASSERT_LE(v, 999998);
    }
}

TEST(Random, FloatRangeStaysInsideBothEndsAndValueInUnitInterval) {
    Random r(3);
    for (int i = 0; i < 10000; ++i) {
        float v = r.Range(1.5f, 2.5f);
        ASSERT_GE(v, 1.5f);
        ASSERT_LE(v, 2.5f);
        float rev = r.Range(2.f, -2.f);
        ASSERT_GE(rev, -2.f);
        ASSERT_LE(rev, 2.f);
        float u = r.Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    EXPECT_EQ(r.Range(4.f, 4.f), 4.f);
}

TEST(Random, GeometricDraws) {
    Random r(11);
    double sumX = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 in = r.InsideUnitSphere();
        ASSERT_LE(glm::dot(in, in), 1.f + 1e-6f);
        Vec3 on = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.f, 1e-5f);
        sumX += on.x;
        Vec2 c = r.InsideUnitCircle();
        ASSERT_LE(glm::dot(c, c), 1.f + 1e-6f);
        Quat q = r.RotationUniform();
        ASSERT_NEAR(glm::length(q), 1.f, 1e-5f);
    }
    // The x of a uniform point on the sphere has a standard deviation near 0.58, so the mean of
    // 2000 strays by about 0.013; the tolerance is almost four times that.
    EXPECT_NEAR(sumX / 2000, 0.0, 0.05);  // no bias toward one side
}

TEST(Random, ShuffleIsSeededFisherYatesOverTheWholeList) {
    std::vector<int> v(20);
    for (int i = 0; i < 20; ++i) v[i] = i;
    Random a(5);
    std::vector<int> shuffled = v;
    Shuffle(shuffled, a);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), v.begin()));
    EXPECT_NE(shuffled, v);

    // The documented order: n from the size down to 2, j in [0, n).
    Random b(5);
    std::vector<int> manual = v;
    // b has the seed a started with, so j repeats: the first step swaps slot 19 with one of slots
    // 0 to 19.
    for (int n = 20; n >= 2; --n) std::swap(manual[b.Range(0, n)], manual[n - 1]);
    EXPECT_EQ(shuffled, manual);

    std::vector<int> empty, one{1};
    Shuffle(empty, a);
    Shuffle(one, a);
    EXPECT_EQ(one, std::vector<int>{1});
}

TEST(Random, SharedAndShuffleGeneratorsAreSeparateAndSeedable) {
    EXPECT_NE(&SharedRandom(), &ShuffleRandom());
    SeedRandomGenerators(42);
    int s1 = SharedRandom().Range(0, 1 << 30);
    int h1 = ShuffleRandom().Range(0, 1 << 30);
    SeedRandomGenerators(42);
    // Draws on one generator do not move the other.
    for (int i = 0; i < 5; ++i) SharedRandom().NextU32();
    EXPECT_EQ(ShuffleRandom().Range(0, 1 << 30), h1);
    SeedRandomGenerators(42);
    EXPECT_EQ(SharedRandom().Range(0, 1 << 30), s1);
    EXPECT_NE(s1, h1);
}
