#pragma once
// The state of the run that every layer of the game reads: the global game
// mode and the server's clock. The game manager (flow) names them
// GameManager::GameMode, GameManager::ServerClientTimeDifference and
// GameManager::CurrentTimeRough; they live here so that the layers below it
// (the profile's transactions, the server client) read and write them directly.
#include <cstdint>

#include "core/GameMODE.h"

struct GameState {
    static GameMODE Mode;
    // Running time minus server time, in whole seconds (the server client
    // measures it at the start).
    static int ServerClientTimeDifference;
    // Server time in whole seconds since 1970: the unscaled running time,
    // truncated, minus the clock offset measured against the server.
    static std::int64_t CurrentTimeRough();
};
