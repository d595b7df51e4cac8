#pragma once
// The badge rules that mark hangar buttons needing attention, read from the
// live profile and the database. Missing records count as not done / not owned.
class NotificationManager {
public:
    // The first career mission not done that follows a done one; 2 when none.
    static int LastCareerMission();
    static bool OperationNotif();
    static bool CareerNotif();
    static int RecommendedJetFighter();
    static bool WeaponLowAmmo(int mslID);
    static int RecommendedWeapon(int slotNo);
    static bool WeaponOnSlot(int slotNo);

    // Small readers of the live profile the screens share.
    static bool FighterOwned(int fighterId);
    static bool CareerDone(int missionNo);   // record 15 + n
    static bool EndlessDone(int missionNo);  // record n
    static int Ammo(int mslID);
    static int Slot(int slotNo);  // slot 0…2: the missile equipped there, -1 without a profile
    static bool InAnySlot(int mslID);
};
