#pragma once
// The scenes of the game, assembled here at the top where every layer is
// known: "Loading" (the first scene), "GUI" (the persistent main objects: the
// mission manager, the menus, the server client and the game manager, which
// then runs the start), the mission levels "Level {n}", and the "Hangar" behind the menus.
// `overlay` is the world the menus draw their interface into.
namespace engine {
class RenderWorld;
}
void RegisterGameScenes(engine::RenderWorld* overlay);
