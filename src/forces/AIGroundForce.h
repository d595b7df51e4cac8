#pragma once
// An AI ground or naval unit: anti-aircraft sites, launchers, radars and
// ships. It neither moves nor turns; it fires its gun and missiles through the
// AIForce rules for kind Ground (the first enemy in range and angle). One skin
// per ground-unit type (entries may be empty), damage stages at 65 % and 35 %
// of its hit points, a death (explosion, collapse or sink, hit volume off) and
// removal a skin-given time later; ships scroll their wake.
#include <vector>

#include "engine/scene/Object.h"
#include "engine/render/Material.h"
#include "forces/AIForce.h"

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

private:
    engine::Handle<AIGroundSkin> current_;
};
