/*
 * Defines the shared profile pointer, which is null until something fills it.
 */
#include "profile/LiveProfile.h"

#include "profile/GameClient.h"

std::unique_ptr<GameClient> LiveProfile::Client;
