#pragma once
// The sandbox's autopilot: the air AI's judgement at the player's controls.
// It picks the locked enemy (else the nearest one), banks and pulls toward
// it, and holds the gun, missile, salvo and flare buttons as a pilot would,
// so the player's own flight, targeting and weapons fight the battle.
#include "engine/scene/Component.h"

class SandboxAutopilot : public engine::Behaviour {
public:
    float GunAngle = 6, GunRange = 380;
    float MinHeight = 90;  // above the terrain: below it the stick pulls up
    // Mission play: the career waypoint comes first, ground units are targets
    // too, and with nothing to chase the aircraft circles at this bank.
    bool MissionPlay = false;
    float CruiseBank = 20;
    float GroundAttackHeight = 30;
    float MaxBank = 85;
    float BankGain = 180;   // degrees of bank per radian off the nose
    float BrakeAngle = 30;  // off the nose beyond this the aircraft slows to turn tighter
    // Against a ground unit that slipped inside the turn: fly straight out from
    // closer than ExtendFrom until ExtendTo away, then turn back in.
    float ExtendFrom = 260, ExtendTo = 550;
    void FixedStep() override;
    // The roll axis that brings the aircraft to `wantBank` degrees from `bank`.
    static float BankStick(float wantBank, float bank);

private:
    bool extending_ = false;
};
