#pragma once
// An AI ground or naval unit: anti-aircraft sites, launchers, radars and
// ships. It never moves; its turret (when the skin has one) turns toward the
// gun's target within its arcs and rates, and the burst opens once it points
// there, leading the target by the rounds' flight time. Gun and missiles
// follow the AIForce rules for kind Ground (the first enemy in range and, with
// a turret, within the turret's reach). One skin
// per ground-unit type (entries may be empty), damage stages at 65 % and 35 %
// of its hit points, a death (explosion, collapse or sink, hit volume off) and
// removal a skin-given time later; ships scroll their wake.
#include <vector>

#include "engine/scene/Object.h"
#include "engine/render/Material.h"
#include "forces/AIForce.h"
#include "forces/TurretDrive.h"

class AIGroundSkin;

class AIGroundForce : public AIForce {
public:
    engine::MaterialPtr matWater;
    float WaterSpeed = 1;
    int _MovementHash = 0;
    float Movement = 0;
    std::vector<engine::Handle<AIGroundSkin>> Skins;

    // The skin the unit wears (none when its row's skin index has no entry).
    AIGroundSkin* CurrentSkin() const { return current_.Get(); }
    // The skin index of a ground-unit row; -1 for an unknown row.
    static int SkinOf(int groundUID);

    // Called by the spawn; the ground-unit row is aiProps->UID.
    void ResetFromDataBase(PilotPtr pilot, InstrumentPropsPtr aiProps);
    void ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) override;
    void OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) override;
    void FixedStep() override;
    void Update() override;

    bool CanAim(const Instrument& target, float angle) const override;
    void OpenFire(Instrument& target) override;
    // Where the turret points now (hull frame) and whether a burst waits for it to come on target.
    TurretAim Aim{0, 10};
    bool BurstPending() const { return burstPending_; }
    // How long a burst waits for the turret before it is given up, seconds.
    static constexpr double MaxAimWait = 3;
    // How long after a launch the turret keeps following the missile's target when the gun has none, seconds.
    static constexpr double MissileFollowTime = 6;

private:
    engine::Handle<AIGroundSkin> current_;
    bool burstPending_ = false;
    double pendingSince_ = 0;
    // The aim that puts the gun's rounds on the target (its lead point), in the hull's frame.
    TurretAim WantedAim(const AIGroundSkin& skin, const Instrument& target) const;
    void StepTurret(float dt);
};
