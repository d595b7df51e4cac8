/*
 * Sets up a unit and takes it from damage to a single reported death: Kill goes through
 * ApplyDamage, which calls OnDead, which tells the current MissionRoster.
 */
#include "forces/Instrument.h"

#include "forces/MissionRoster.h"
#include "services/TarvikDebug.h"

Instrument* Instrument::LocalPlayer = nullptr;

void Instrument::ResetFromDataBase(FORCE_KIND kind, PilotPtr pilot, InstrumentPropsPtr aiProps) {
    Kind = kind;
    MyPilot = std::move(pilot);
    // Props and pilot are never left null here, so Hitpoint can be read from the props below.
    MyAIProps = aiProps ? std::move(aiProps) : std::make_shared<InstrumentProps>();
    if (!MyPilot) MyPilot = std::make_shared<Pilot>();
    Acceleration = 0;
    Speed = 0;
    IsDead = false;
    Hitpoint = MyAIProps->MaxHitpoint;
}

void Instrument::ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) {
    Hitpoint -= damage;
    if (Hitpoint <= 0 && !IsDead) {
        // Set before OnDead, so a further hit, even one from inside it, cannot report a second
        // death.
        IsDead = true;
        OnDead(hitter, hitterIns, missileIndex);
    }
}

void Instrument::Kill(const PilotPtr& killer, Instrument* killerIns, int missileIndex) {
    // With a maximum of 100 this deals 101, enough for a unit at full health.
    ApplyDamage(killer, killerIns, MaxHitpoint() + 1, missileIndex);
}

void Instrument::OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) {
    if (!MissionRoster::Current) {
        TarvikDebug::LogWarning("A unit died with no mission manager to report to");
        return;
    }
    MissionRoster::Current->ReportDeath(MyPilot, killer, this, killerIns, missileIndex);
}
