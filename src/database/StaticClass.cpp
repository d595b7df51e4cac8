#include "database/StaticClass.h"

StaticClass::Generator& StaticClass::Random() {
    static Generator generator{[] {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device()};
        return Generator(seq);
    }()};
    return generator;
}

void StaticClass::Seed(uint64_t seed) { Random().seed(seed); }

int StaticClass::RandomInt(int a, int b) {
    if (b <= a) return a;
    std::uniform_int_distribution<int> pick(a, b - 1);
    return pick(Random());
}

float StaticClass::RandomRange(float a, float b) {
    if (!(b > a)) return a;
    // Both ends included: draw on [a, next float above b) and clamp.
    std::uniform_real_distribution<float> pick(a, std::nextafter(b, b + 1));
    float v = pick(Random());
    return v > b ? b : v;
}
