#pragma once
// The profile of this run. It is owned here, at the lowest layer that knows the
// profile's type, so that every layer above reads the same one; the game
// manager names it GameManager::Client. It changes only through the profile's
// transactions and the server merges.
#include <memory>

class GameClient;

struct LiveProfile {
    static std::unique_ptr<GameClient> Client;
};
