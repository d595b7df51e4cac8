#pragma once
// The player's weapons as the flight and cameras see them: the gun-fire and
// salvo camera effects and the lock range. Firing comes with the weapons.
#include "engine/scene/Component.h"

class PlayerWeapons : public engine::Behaviour {
public:
    float TurretEff = 0;         // 0..1 while the gun fires
    float SecCamEffPercent = 0;  // 0..1 during the salvo's camera effect
    float LockRange = 600;       // set from the fighter's radar at reset
    int Resets = 0;

    void ResetFromDatabase();
};
