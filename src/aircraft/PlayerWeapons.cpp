#include "aircraft/PlayerWeapons.h"

#include "aircraft/Player.h"
#include "database/CommonDB.h"

void PlayerWeapons::ResetFromDatabase() {
    ++Resets;
    TurretEff = 0;
    SecCamEffPercent = 0;
    const int uid = Player::FighterUID;
    if (uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size()))
        LockRange = CommonDB::Fighters[static_cast<std::size_t>(uid)].Radar;
}
