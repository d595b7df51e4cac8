#pragma once
// Puts the effects of a mission in place around the player's aircraft: the
// effects service with its templates, the lens overlay on the main camera
// (lit by the level's sun), the motion blur and the weather's tint on that
// camera, and the frame-rate text. Headless runs get the same objects; only
// their drawing is skipped.
#include "core/WeatherCondition.h"

class Player;
class SpecialEffects;

SpecialEffects* InstallMissionEffects(Player* player, WeatherCondition weather);
