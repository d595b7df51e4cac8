#pragma once
// Registers the mission's screens (overlay, pause menu, results) by class
// name for the layouts; once per process, before the menus load their layouts.
void RegisterStrikeScreens();
