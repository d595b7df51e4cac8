#pragma once
// What the menus ask of the 3D hangar behind them. The hangar lives above the
// menus, so it fills these when it is created and empties them when it goes;
// a call made while there is no hangar (a mission scene, the start) does nothing.
#include <functional>

#include "engine/base/MathTypes.h"

struct HangarView {
    // Shows the home screen's current fighter with the profile's missiles.
    static std::function<void()> UpdateFighterModels;
    // A drag of the free-touch surface with its smoothed axis (pixels x sensitivity).
    static std::function<void(engine::Vec2 smoothAxis)> Orbit;
    // A pinch (change of the squared finger distance, pixels²) or wheel turn in the same unit.
    static std::function<void(float sqrDistanceChange)> Zoom;
    // The fighter-purchase celebration for a fighter id.
    static std::function<void(int fighterId)> Celebrate;

    static void Refresh() {
        if (UpdateFighterModels) UpdateFighterModels();
    }
    static void Clear() {
        UpdateFighterModels = nullptr;
        Orbit = nullptr;
        Zoom = nullptr;
        Celebrate = nullptr;
    }
};
