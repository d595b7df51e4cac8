#pragma once
// The fixed properties of one combat unit: hit points, weapons and the AI's
// timing and reach. Built once when the unit is spawned.
#include <memory>

class InstrumentProps {
public:
    int UID = 0;
    float MaxHitpoint = 0;
    int TurretID = -1;
    int MissileID = -1;
    int Missile4ID = -1;
    float PatrolDur = 0;
    float ChaseDur = 0;
    bool HasTurret = false;
    bool HasMissile = false;
    bool Has4Missile = false;
    bool CanEvade = false;
    bool HasAA = false;
    float TurrIntrvl = 0;
    float MslIntrvl = 0;
    float Msl4Intrvl = 0;
    float EvadeIntrvl = 0;
    float AAIntrvl = 0;
    float TurrAngle = 0;
    float MslAngle = 0;
    float TurrRange = 0;
    float MslRange = 0;
    float AIDiff = 0;  // 0..1

    InstrumentProps() = default;
    InstrumentProps(int uid, float maxHitpoint, int turretID, int missileID, int missile4ID, float patrolDur,
                    float chaseDur, float turrIntrvl, float mslIntrvl, float msl4Intrvl, float evadeIntrvl,
                    float aaIntrvl, float turrAngle, float mslAngle, float turrRange, float mslRange, float aiDiff);
};

using InstrumentPropsPtr = std::shared_ptr<InstrumentProps>;
