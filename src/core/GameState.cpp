/*
 * Starts the game in the hangar with no clock offset and derives server time on each call.
 */
#include "core/GameState.h"

#include <cmath>

#include "engine/scene/Time.h"

GameMODE GameState::Mode = GameMODE::Hangar;
int GameState::ServerClientTimeDifference = 0;

std::int64_t GameState::CurrentTimeRough() {
    return static_cast<std::int64_t>(std::trunc(engine::Time::RealSinceStartup())) - ServerClientTimeDifference;
}
