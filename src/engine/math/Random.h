#pragma once
// Seedable uniform random numbers with a fixed draw procedure, so a seeded run
// makes the same draws on every platform and standard library. Every value
// comes from std::mt19937 outputs (32 bits each) mapped as follows:
//   Value()             one draw u: u / (2^32 - 1), so both 0 and 1 occur.
//   Range(float a, b)   one Value() v: a + (b - a) * v in double, then float;
//                       both ends included (also when a > b).
//   Range(int a, b)     b <= a: a, no draw. Otherwise span = b - a; draws until
//                       u < 2^32 - (2^32 mod span) (rejection, no bias), then
//                       a + u mod span: in [a, b).
//   InsideUnitCircle    (x, y) = Range(-1, 1) twice, in that order, until
//                       x^2 + y^2 <= 1.
//   InsideUnitSphere    (x, y, z) = Range(-1, 1) three times until length^2 <= 1.
//   OnUnitSphere        as InsideUnitSphere, until 1e-8 < length^2 <= 1, normalised.
//   RotationUniform     three Value() draws u1, u2, u3 (Shoemake's method).
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/base/MathTypes.h"

namespace engine {

class Random {
public:
    static constexpr uint32_t kDefaultSeed = 5489u;  // std::mt19937's own default

    explicit Random(uint32_t seed = kDefaultSeed) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    // A seed from the operating system's entropy source.
    static uint32_t EntropySeed();

    uint32_t NextU32() { return static_cast<uint32_t>(gen_()); }
    float Value();
    float Range(float a, float b);
    int Range(int a, int b);
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    Quat RotationUniform();

private:
    std::mt19937 gen_;
};

// The engine's one generator (gameplay draws); seeded by --seed, otherwise
// from the entropy source when first used.
Random& SharedRandom();
// The game's shuffle generator, apart from the engine's and created once;
// seeded from the entropy source unless SeedRandomGenerators was called.
Random& ShuffleRandom();
// Reproducible runs: seeds SharedRandom with `seed` and ShuffleRandom with a
// value derived from it (seed ^ 0x9E3779B9), so the two streams differ.
void SeedRandomGenerators(uint32_t seed);

// Fisher–Yates in place: for n from the size down to 2, j = rng.Range(0, n),
// swap elements j and n - 1.
template <class T>
void Shuffle(std::vector<T>& list, Random& rng = ShuffleRandom()) {
    for (int n = static_cast<int>(list.size()); n >= 2; --n) {
        int j = rng.Range(0, n);
        using std::swap;
        swap(list[j], list[n - 1]);
    }
}

}  // namespace engine
