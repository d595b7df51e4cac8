#pragma once
// The player's aircraft as a mission (or the battle sandbox) builds it: the
// input object with its touch pads, the aircraft with its cameras, and the
// level's hooks the flight and the munitions read.
#include "core/WeatherCondition.h"
#include "net/SharedPlayerData.h"

class Player;
class InputControls;

struct PlayerSpawn {
    Player* player = nullptr;
    InputControls* controls = nullptr;

    // Builds the input controls (initialised) and the aircraft, not yet placed.
    static PlayerSpawn Build();
    // The level's weather, ceiling and night lights, the munitions' ground and
    // the flight's hooks, before the aircraft is placed. False without a level.
    static bool WireLevel(WeatherCondition weather);
    // The local profile's pilot: id, name, fighter and weapon slots.
    static SharedPlayerData LocalPlayerData();
};
