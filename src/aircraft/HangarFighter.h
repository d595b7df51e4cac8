#pragma once
// One fighter on the hangar's stand: its model, the distance the camera keeps
// from it, and a missile mount on each of its slot-2 and slot-3 pylons.
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Transform;
}
class HangarMissile;

class HangarFighter : public engine::Behaviour {
public:
    float Dist = 30.f;
    std::vector<engine::Transform*> PrimMissilesPos, SecondMissilesPos;
    std::vector<HangarMissile*> PrimMissiles, SecMissiles;

    // Finds the pylons below the model (FighterModel/PrimMissilePos, SecMissilePos).
    void FindMounts();
    // One mount per pylon, slot-2 pylons then slot-3 pylons, at the pylon's pose.
    void BuildMounts();
    // Shows or hides the model; the mounts then show the profile's slot-2 and slot-3 missiles.
    void MakeActive(bool active);
};
