#pragma once
// The mission scenes "Level 1" ... "Level 7" (7 is the sea of the naval
// battle). Each scene file (data/scenes/Level N.json) places a LevelManager
// naming its level file; the builder makes sure one exists even when the
// scene file is missing, so a level always loads (flat and sunny at worst).
constexpr int kLevelCount = 7;

// Registers LevelManager, WeatherPack and StaticTerrain by name for scene files.
void RegisterFlowComponents();
// Registers the level scenes with the scene manager (and the components above).
void RegisterLevelScenes();
