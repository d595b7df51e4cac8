#pragma once
// Small helpers shared by the whole game, on one random generator created once.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class StaticClass {
public:
    using Generator = std::mt19937_64;
    // The one shared generator, seeded from the system's entropy on first use.
    static Generator& Random();
    // Makes the sequence repeatable (tests, replays).
    static void Seed(uint64_t seed);
    // Uniform integer in [a, b), the upper bound excluded; a when b <= a.
    static int RandomInt(int a, int b);
    // Uniform real in [a, b], both ends included.
    static float RandomRange(float a, float b);

    // In-place Fisher-Yates shuffle: for n from the length down to 2, swap the
    // element at a uniform j in 0…n-1 with the one at n-1.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (std::size_t n = list.size(); n >= 2; --n) {
            std::uniform_int_distribution<std::size_t> pick(0, n - 1);
            std::size_t j = pick(Random());
            using std::swap;
            swap(list[j], list[n - 1]);
        }
    }
};
