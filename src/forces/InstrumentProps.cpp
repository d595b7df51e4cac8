/*
 * Builds a unit's property record, deriving its ability flags from the weapon numbers and
 * intervals so that callers cannot pass flags that disagree with them.
 */
#include "forces/InstrumentProps.h"

#include <algorithm>

// Weapon number 0 is a real weapon and a negative one means none, while an interval must be above
// 0 to grant evading or AA. A skill of 1.7 is stored as 1.
InstrumentProps::InstrumentProps(int uid, float maxHitpoint, int turretID, int missileID, int missile4ID,
                                 float patrolDur, float chaseDur, float turrIntrvl, float mslIntrvl,
                                 float msl4Intrvl, float evadeIntrvl, float aaIntrvl, float turrAngle,
                                 float mslAngle, float turrRange, float mslRange, float aiDiff)
    : UID(uid),
      MaxHitpoint(maxHitpoint),
      TurretID(turretID),
      MissileID(missileID),
      Missile4ID(missile4ID),
      PatrolDur(patrolDur),
      ChaseDur(chaseDur),
      HasTurret(turretID >= 0),
      HasMissile(missileID >= 0),
      Has4Missile(missile4ID >= 0),
      CanEvade(evadeIntrvl > 0),
      HasAA(aaIntrvl > 0),
      TurrIntrvl(turrIntrvl),
      MslIntrvl(mslIntrvl),
      Msl4Intrvl(msl4Intrvl),
      EvadeIntrvl(evadeIntrvl),
      AAIntrvl(aaIntrvl),
      TurrAngle(turrAngle),
      MslAngle(mslAngle),
      TurrRange(turrRange),
      MslRange(mslRange),
      // A NaN skill would pass through a plain clamp; it counts as no skill.
      AIDiff(aiDiff == aiDiff ? std::clamp(aiDiff, 0.f, 1.f) : 0.f) {}
