#pragma once
// The effects the units, missiles and weapons ask for, by number (the effect
// templates' data names them the same way), and the generator their chance
// draws use: apart from the simulation's, so showing effects or not never
// changes how a battle plays.
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Random.h"

enum class EffectName {
    TurretSpark = 0,
    SmokeBlack = 1,
    ExplosionSmall = 2,
    ExplosionBig = 3,
    ExplosionHuge = 4,
    ExplosionSmallPlayer = 5,
    ExplosionBigPlayer = 6,
    Flare = 7,
    TurretDerbis = 8,
    Blast = 9,
};
inline constexpr int EffectNameCount = 10;

const std::string& EffectNameText(EffectName e);
std::optional<EffectName> ParseEffectName(std::string_view text);

// The effects' own random numbers (a fixed seed: a seeded run shows the same effects).
engine::Random& EffectRandom();
