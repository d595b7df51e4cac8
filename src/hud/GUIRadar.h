#pragma once
// The heading-up radar in a corner of the HUD: the level's map picture (made
// from its height grid by scripts/make-levels.py), one icon per slot of the
// mission's unit arrays coloured and shaped by side, the waypoint, the player
// at the centre, and the sweep. One fixed mapping puts the world square of
// 5000 x 5000 units centred on the origin onto the picture; `mapMover` is set
// every frame to minus the player's mapped point, so the player stays centred.
#include <array>

#include "engine/scene/Component.h"
#include "hud/HudMath.h"

namespace engine {
class Sprite;
class Widget;
}  // namespace engine

class GUIRadar : public engine::Behaviour {
public:
    engine::Widget *map = nullptr, *mapMover = nullptr;
    engine::Sprite *sprPlayer = nullptr, *sprWaypoint = nullptr, *sweep = nullptr;
    std::array<engine::Sprite*, 40> sprAirBotList{};
    std::array<engine::Sprite*, 20> sprGroundBotList{};
    RadarMapping Mapping;
    float SweepSpeed = 120;  // degrees per second

    // Icons shown in the last frame (the player's included).
    int ShownIcons() const { return shown_; }

    void OnCreate() override;
    void LateUpdate() override;
    // One frame for a player at `playerPos` heading `heading` degrees (the frame update's core).
    void Place(const engine::Vec3& playerPos, float heading);

private:
    int shown_ = 0;
    double start_ = 0;
};
