#pragma once
// Connects the database, the profile, the packets and the tag store to the
// live game: their libraries sit below the game manager's and own hooks that
// it fills here.
void WireGameHooks();

struct AdSettings;
// The ad configuration of the player's tier and the networks' keys.
AdSettings AdSettingsFromDatabase(bool testUnits);
