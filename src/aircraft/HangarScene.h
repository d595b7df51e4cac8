#pragma once
// Builds the "Hangar" scene's content: a lit hall with a turning stand, one
// fighter model per fighter row on it (the hangar manager shows one), light
// cones from the roof, two pilots, the orbit camera with its purchase pose
// and the celebration's effects. Returns the manager (active).
class HangarManager;
HangarManager* BuildHangarScene();
