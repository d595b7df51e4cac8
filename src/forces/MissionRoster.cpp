/*
 * Keeps the running mission's unit slots and the log of deaths. Units reach it through Current,
 * and ReportDeath logs each death before passing it to the UnitDied hook.
 */
#include "forces/MissionRoster.h"

#include "core/MissionState.h"
#include "database/CommonDB.h"
#include "engine/scene/Time.h"
#include "forces/AIForce.h"

MissionRoster* MissionRoster::Current = nullptr;
std::function<void()> MissionRoster::PlayerHitFeedback;
std::vector<MissionRoster::DeathReport> MissionRoster::DeathReports;

MissionRoster::~MissionRoster() {
    // A roster that has since registered in its place is left alone.
    if (Current == this) Current = nullptr;
}

void MissionRoster::Register() { Current = this; }

bool MissionRoster::AddUnit(AIForce* unit, bool air) {
    auto& slots = air ? AIAirForces : AIGroundForces;
    for (auto& h : slots) {
        AIForce* u = h.Get();
        // A slot is free when its handle is empty or its unit is dead, so a dead unit is replaced
        // by the newcomer.
        if (!u || u->IsDead) {
            h = unit;
            return true;
        }
    }
    return false;
}

void MissionRoster::ReportDeath(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns,
                                int missileIndex) {
    // A death without a unit counts as an air death.
    const bool air = !killedIns || killedIns->Kind == FORCE_KIND::Air;
    DeathReport r;
    if (killed) r.killedId = killed->id, r.killedName = killed->Name, r.killedTeam = killed->Team;
    if (killer) r.killerId = killer->id, r.killerName = killer->Name, r.killerTeam = killer->Team;
    else r.killerTeam = r.killedTeam;
    r.killedIsAir = air;
    // With no killer, the missile number is dropped and the killer's team reads as the victim's
    // own.
    r.missileIndex = killer ? missileIndex : -1;
    r.time = engine::Time::Now();
    DeathReports.push_back(std::move(r));
    UnitDied(std::move(killed), std::move(killer), killedIns, killerIns, missileIndex);
}

bool MissionRoster::IsOnlineOperation() {
    const auto& ops = CommonDB::Operations;
    const int op = MissionState::OperationUID;
    return op >= 0 && op < static_cast<int>(ops.size()) && ops[op].isOnline;
}
