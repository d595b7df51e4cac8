#pragma once
// The engine's test scene: sky, fog, a terrain patch, lit meshes and a particle
// system. The binary opens it while the game's own start-up is not in place, and
// the windowed smoke test renders it.
namespace engine {
class RenderWorld;
}

// Registers the scene "TestScene", drawing into the given render world.
void RegisterTestScene(engine::RenderWorld& world);
