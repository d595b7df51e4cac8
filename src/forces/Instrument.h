#pragma once
// A combat unit: anything that can be hit and killed in a mission. Carries its
// pilot and properties, and the damage-and-death path every unit shares.
#include "engine/scene/Component.h"
#include "forces/InstrumentProps.h"
#include "forces/Pilot.h"

class OnlinePlayer;

class Instrument : public engine::Behaviour {
public:
    FORCE_KIND Kind = FORCE_KIND::Air;
    PilotPtr MyPilot;
    InstrumentPropsPtr MyAIProps;
    OnlinePlayer* MyOnlinePlayer = nullptr;
    float Hitpoint = 0;
    float Acceleration = 0;
    float Speed = 0;
    bool IsDead = false;

    // The local player's unit, set by the player's aircraft when it is created
    // (the AI's enemy lists and the death report read it).
    static Instrument* LocalPlayer;

    void ResetFromDataBase(FORCE_KIND kind, PilotPtr pilot, InstrumentPropsPtr aiProps);

    // hitter may be null (a crash, a ground unit's body); missileIndex -1 = none.
    virtual void ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex);
    virtual void Kill(const PilotPtr& killer, Instrument* killerIns, int missileIndex);
    // Reports the death to the mission manager; subclasses call this first.
    virtual void OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex);

    float MaxHitpoint() const { return MyAIProps ? MyAIProps->MaxHitpoint : 0.f; }
    int Team() const { return MyPilot ? MyPilot->Team : 0; }
};
