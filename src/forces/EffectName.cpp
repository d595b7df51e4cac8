/*
 * Converts effect numbers to names and back, and holds the effects' random generator.
 */
#include "forces/EffectName.h"

#include <array>

namespace {
// The position in this array is the enum value, so both must change together.
const std::array<std::string, EffectNameCount> kNames = {
    "TurretSpark",          "SmokeBlack",         "ExplosionSmall", "ExplosionBig", "ExplosionHuge",
    "ExplosionSmallPlayer", "ExplosionBigPlayer", "Flare",          "TurretDerbis", "Blast"};
}  // namespace

const std::string& EffectNameText(EffectName e) {
    static const std::string unknown = "Unknown";
    const int i = static_cast<int>(e);
    return i >= 0 && i < EffectNameCount ? kNames[static_cast<std::size_t>(i)] : unknown;
}

// The match is exact, case included; "Unknown" does not parse back.
std::optional<EffectName> ParseEffectName(std::string_view text) {
    for (int i = 0; i < EffectNameCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == text) return static_cast<EffectName>(i);
    return std::nullopt;
}

engine::Random& EffectRandom() {
    // Built on the first call and shared by all callers, whose draws therefore interleave.
    static engine::Random rng(0x5eed0fe7u);
    return rng;
}
