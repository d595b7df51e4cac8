#pragma once
// The mission's side of the units: the slots that list the AI units of the
// running mission, and the death reports the units make. The mission manager
// (a layer up) derives from it and registers itself as Current, so units, the
// flight and the cameras read the slots and report deaths without knowing the
// mission runtime. With no roster registered (no mission), deaths are logged
// and nothing is listed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "forces/Pilot.h"

class AIForce;
class Instrument;

class MissionRoster {
public:
    static constexpr int AirSlots = 40;
    static constexpr int GroundSlots = 20;

    // The roster of the running mission; null when none runs.
    static MissionRoster* Current;

    // One death as the units reported it, kept for the mission's bookkeeping.
    struct DeathReport {
        std::string killedId, killedName, killerId, killerName;
        int killedTeam = 0, killerTeam = 0;
        bool killedIsAir = true;
        int missileIndex = -1;
        double time = 0;
    };
    static std::vector<DeathReport> DeathReports;

    // Unit slots (empty handles, or units that may be dead and reused).
    std::vector<engine::Handle<AIForce>> AIAirForces = std::vector<engine::Handle<AIForce>>(AirSlots);
    std::vector<engine::Handle<AIForce>> AIGroundForces = std::vector<engine::Handle<AIForce>>(GroundSlots);

    MissionRoster() = default;
    MissionRoster(const MissionRoster&) = delete;
    MissionRoster& operator=(const MissionRoster&) = delete;
    virtual ~MissionRoster();

    // Makes this the running mission's roster (until another registers or it is destroyed).
    void Register();

    // Puts a unit in the first empty or dead slot of its array; false when all are alive.
    bool AddUnit(AIForce* unit, bool air);

    // A unit died: the report is recorded, then the mission hears of it.
    void ReportDeath(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns, int missileIndex);
    // The local player's damage to another unit (the mission scores it).
    virtual void PlayerHitSth(float damage) { (void)damage; }
    // The HUD's hit marker for the same hit (the HUD fills it; empty without one).
    static std::function<void()> PlayerHitFeedback;

    // The operation table's isOnline of the current operation (false when absent).
    static bool IsOnlineOperation();

protected:
    // Called after the report of a death was recorded.
    virtual void UnitDied(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns,
                          int missileIndex) {
        (void)killed, (void)killer, (void)killedIns, (void)killerIns, (void)missileIndex;
    }
};
