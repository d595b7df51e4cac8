#pragma once
// How the simulated ad networks behave in this run, and what an ad on screen
// does to the game: time stops and game audio is silent until it ends.
#include <string>

// outcome: "player" (the player watches or skips), "complete", "skip", "fail",
// "none"; any of them serves the simulated networks even when the database
// configures none. Empty: the database decides, and an ad that shows is the
// player's to watch in a window and completes by itself headless.
void WireAdServices(const std::string& outcome, bool headless);
