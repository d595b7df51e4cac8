#pragma once
// Small helpers shared by the whole game, on one random generator created once.
#include <cstdint>
#include <vector>

#include "engine/math/Random.h"

class StaticClass {
public:
    // The one shared generator of the game (apart from the engine's own):
    // seeded by --seed, otherwise from the system's entropy on first use.
    static engine::Random& Random() { return engine::ShuffleRandom(); }
    // Makes the sequence repeatable (tests, replays).
    static void Seed(uint64_t seed) { Random().Seed(static_cast<uint32_t>(seed ^ (seed >> 32))); }
    // Uniform integer in [a, b), the upper bound excluded; a when b <= a.
    static int RandomInt(int a, int b);
    // Uniform real in [a, b], both ends included.
    static float RandomRange(float a, float b);

    // In-place Fisher-Yates shuffle: for n from the length down to 2, swap the
    // element at a uniform j in 0…n-1 with the one at n-1.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        engine::Shuffle(list, Random());
    }
};
