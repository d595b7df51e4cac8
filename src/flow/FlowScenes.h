#pragma once
// The scenes of the game's flow: "Loading" (the first scene), "GUI" (the
// persistent main objects), and stand-ins for "Hangar" and "Level {n}" until
// those scenes have their own content.
namespace engine {
class RenderWorld;
}

void RegisterFlowScenes(engine::RenderWorld* backdrop);
// Connects the database, the profile, the packets and the tag store to the
// live game (their libraries sit below the game manager's).
void WireGameHooks();
