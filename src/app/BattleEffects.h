#pragma once
// The combat effects of the sandbox's window: explosions, sparks, debris,
// flares and black smoke as short particle bursts where the munitions ask
// for them. Nothing is shown without a window (headless runs skip the cost).
#include <string>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

class BattleEffects : public engine::Behaviour {
public:
    int Shown = 0;
    // Makes this the munitions' and the player's effect service.
    void Install();
    void Show(const std::string& effect, const engine::Vec3& pos, const engine::Vec3& velocity);
};
