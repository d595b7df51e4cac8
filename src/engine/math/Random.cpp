/*
 * Turns raw 32-bit generator outputs into uniform floats, integers, points and rotations, and
 * holds two process-wide generators. The shape functions draw through Range and RotationUniform
 * through Value, so they all advance the one state of their generator. The number and order of
 * draws is therefore part of a seeded run's result: changing either shifts every later value.
 */
#include "engine/math/Random.h"

#include <cmath>

namespace engine {

uint32_t Random::EntropySeed() {
    std::random_device rd;
    return rd();
}

float Random::Value() {
    // The division is done in double because a float cannot hold all 32-bit outputs; the largest
    // ones still round to exactly 1 in the final cast.
    return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0);
}

float Random::Range(float a, float b) {
    double v = static_cast<double>(NextU32()) / 4294967295.0;
    float r = static_cast<float>(a + (static_cast<double>(b) - a) * v);
    // Rounding to float must not step outside the two ends.
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return r < lo ? lo : (r > hi ? hi : r);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // The span needs 64 bits, since b - a can reach 2^32 - 1.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // The largest multiple of span within 2^32. With a span of 10 it is 4294967290, so the six
    // outputs from there up are redrawn; keeping them would favour the remainders 0 to 5.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t u;
    do {
        u = NextU32();
    } while (u >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(u % span));
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        float x = Range(-1.f, 1.f);
        float y = Range(-1.f, 1.f);
        if (x * x + y * y <= 1.f) return {x, y};
    }
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        float x = Range(-1.f, 1.f);
        float y = Range(-1.f, 1.f);
        float z = Range(-1.f, 1.f);
        if (x * x + y * y + z * z <= 1.f) return {x, y, z};
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        float x = Range(-1.f, 1.f);
        float y = Range(-1.f, 1.f);
        float z = Range(-1.f, 1.f);
        float len2 = x * x + y * y + z * z;
        // The lower bound keeps near-zero vectors away from the division, where zero length would
        // give an infinite factor.
        if (len2 > 1e-8f && len2 <= 1.f) {
            float inv = 1.f / std::sqrt(len2);
            return {x * inv, y * inv, z * inv};
        }
    }
}

Quat Random::RotationUniform() {
    constexpr double kTwoPi = 6.283185307179586;
    double u1 = Value(), u2 = Value(), u3 = Value();
    double s1 = std::sqrt(1 - u1), s2 = std::sqrt(u1);
    double x = s1 * std::sin(kTwoPi * u2);
    double y = s1 * std::cos(kTwoPi * u2);
    double z = s2 * std::sin(kTwoPi * u3);
    double w = s2 * std::cos(kTwoPi * u3);
    // s1^2 + s2^2 is 1, so the length is already 1 up to rounding, which normalize corrects. Quat
    // takes w first.
    return glm::normalize(Quat(static_cast<float>(w), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
}

namespace {
constexpr uint32_t kShuffleSalt = 0x9E3779B9u;
}

Random& SharedRandom() {
    static Random shared(Random::EntropySeed());
    return shared;
}

Random& ShuffleRandom() {
    static Random shuffle(Random::EntropySeed());
    return shuffle;
}

void SeedRandomGenerators(uint32_t seed) {
    SharedRandom().Seed(seed);
    ShuffleRandom().Seed(seed ^ kShuffleSalt);
}

}  // namespace engine
