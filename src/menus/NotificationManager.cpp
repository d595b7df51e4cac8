/*
 * Answers the questions behind the hangar's badges from the current profile and the database
 * tables. Small bounds-checked readers turn a missing profile or record into "not done", "not
 * owned", 0 or -1, and the recommendation rules are built on them, so they can be called before a
 * profile exists. Nothing is cached or changed here.
 */
#include "menus/NotificationManager.h"

#include "database/CommonDB.h"
#include "flow/GameManager.h"
#include "profile/GameClient.h"

namespace {
const GameClient* Live() { return GameManager::Client.get(); }
}  // namespace

bool NotificationManager::FighterOwned(int fighterId) {
    const GameClient* c = Live();
    return c && fighterId >= 0 && fighterId < int(c->fighters_data.size()) && c->fighters_data[fighterId].Level != 0;
}

bool NotificationManager::CareerDone(int missionNo) {
    const GameClient* c = Live();
    // Endless and career missions share one list: records 0 to 14 are endless, so career mission 3
    // is record 18.
    const int i = 15 + missionNo;
    return c && missionNo >= 0 && i < int(c->missions_data.size()) && c->missions_data[i].Level != 0;
}

bool NotificationManager::EndlessDone(int missionNo) {
    const GameClient* c = Live();
    // The limit of 15 keeps an endless number from reading a career record.
    return c && missionNo >= 0 && missionNo < 15 && missionNo < int(c->missions_data.size()) &&
           c->missions_data[missionNo].Level != 0;
}

int NotificationManager::Ammo(int mslID) {
    const GameClient* c = Live();
    return c && mslID >= 0 && mslID < int(c->missiles_data.size()) ? c->missiles_data[mslID].Ammo : 0;
}

int NotificationManager::Slot(int slotNo) {
    const GameClient* c = Live();
    if (!c) return -1;
    return slotNo == 0 ? c->missile_slot_1 : slotNo == 1 ? c->missile_slot_2 : slotNo == 2 ? c->missile_slot_3 : -1;
}

bool NotificationManager::InAnySlot(int mslID) {
    for (int s = 0; s < 3; ++s)
        if (Slot(s) == mslID) return true;
    return false;
}

int NotificationManager::LastCareerMission() {
    const int n = int(CommonDB::CareerMissions.size());
    // With missions 0 to 2 done and 3 not, the result is 3. Starting at 1 keeps m - 1 in range.
    for (int m = 1; m < n; ++m)
        if (CareerDone(m - 1) && !CareerDone(m)) return m;
    // Everything done: the last mission.
    if (n > 1 && CareerDone(n - 1)) return n - 1;
    return 2;
}

bool NotificationManager::OperationNotif() { return LastCareerMission() < 30; }
bool NotificationManager::CareerNotif() { return LastCareerMission() < 30; }

int NotificationManager::RecommendedJetFighter() {
    const GameClient* c = Live();
    const auto& f = CommonDB::Fighters;
    if (!c || c->fighter_id < 0 || c->fighter_id >= int(f.size())) return 0;
    const int currentNo = f[c->fighter_id].No;
    int r = currentNo;
    for (int i = 1; i < int(f.size()); ++i) {
        if (f[i].No <= currentNo) continue;
        // A fighter qualifies when owned, or when the one before it is owned and the gold covers
        // its cost. Later matches overwrite earlier ones.
        if (FighterOwned(i) || (FighterOwned(i - 1) && c->gold >= f[i].UpgradeCost)) r = i;
    }
    return r;
}

bool NotificationManager::WeaponLowAmmo(int mslID) {
    if (mslID < 0 || mslID >= int(CommonDB::Missiles.size())) return false;
    // The limit itself counts as low: with MinAmmo 4, 20 rounds are low and 21 are not.
    return Ammo(mslID) <= 5 * CommonDB::Missiles[mslID].MinAmmo;
}

int NotificationManager::RecommendedWeapon(int slotNo) {
    const int inSlot = Slot(slotNo);
    int best = inSlot;
    // Each slot has five missile ids, so slot 2 looks at 10 to 14. Starting from the equipped id
    // means the result is never lower than it.
    for (int id = slotNo * 5; id < slotNo * 5 + 5 && id < int(CommonDB::Missiles.size()); ++id)
        if (!CommonDB::MissileCondition(id) && id > best) best = id;
    return best;
}

bool NotificationManager::WeaponOnSlot(int slotNo) {
    const int id = Slot(slotNo);
    // The check on id comes first, so a slot holding -1 gets no badge.
    return id >= 0 && (WeaponLowAmmo(id) || id < RecommendedWeapon(slotNo));
}
