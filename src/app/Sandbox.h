#pragma once
// The flight sandbox (developer tool): the player's current fighter in a level
// with a few AI aircraft flying straight lines as targets.
#include <string>

#include "aircraft/CameraView.h"
#include "engine/base/MathTypes.h"
#include "database/DBRecords.h"

struct SandboxSetup {
    int level = 2;
    WeatherCondition weather = WeatherCondition::Sunny;
    int targets = 4;
    CameraView camera = CameraView::PlayerPref;  // the first view; PlayerPref: the stored choice
    int enemies = -1, allies = -1;  // a battle when either is >= 0 (or autopilot): armed AI instead of targets
    int ground = -1;                // enemy ground units on the terrain (ships on the water of level 7)
    bool autopilot = false;
    bool Battle() const { return enemies >= 0 || allies >= 0 || ground >= 0 || autopilot; }
};

// "LEVEL[:WEATHER]": a level 1..7 and Sunny, Rain or Night (or 0, 1, 2).
bool ParseSandbox(const std::string& text, SandboxSetup& out, std::string& error);
// Loads the level scene and puts the sandbox in it. False when the level scene is missing.
bool StartSandbox(const SandboxSetup& setup);
// Where --ground puts unit i of `count`: a point of the level on land (or, when
// `naval`, on water) with its height; false when no such point was found.
bool GroundSpot(int i, int count, bool naval, engine::Vec3& out);
// The game manager's values, the hooks, the built-in database and the local
// profile, for a run that skips the game's start.
void EnsureGameServices();
// The run report's "player", "flight" and "battle" members.
void AddSandboxReportMembers();
