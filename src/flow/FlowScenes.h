#pragma once
namespace engine {
class RenderWorld;
}
// The scenes of the game's flow: "Loading" (the first scene), "GUI" (the
// persistent main objects), the mission levels "Level {n}", and a stand-in
// "Hangar" (a fighter over a level's coast) until the hangar has its own scene.
// `overlay` is the world the menus draw their interface into.
void RegisterFlowScenes(engine::RenderWorld* overlay);
// Connects the database, the profile, the packets and the tag store to the
// live game (their libraries sit below the game manager's).
void WireGameHooks();
