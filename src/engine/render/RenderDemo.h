#pragma once
// The test scene the game binary shows until its own start-up exists, and the
// windowed smoke test's picture: sky, fog, a hilly terrain patch over the sea,
// a few lit buildings, two jets (one with an afterburner, one with a smoke
// trail), a burning wreck's particle column and the sun's lens flare.
#include "engine/render/RenderWorld.h"

namespace engine {

struct RenderDemo {
    Camera* camera = nullptr;
    MeshInstance* jetA = nullptr;
    MeshInstance* jetB = nullptr;
    ParticleSystem* afterburner = nullptr;
    ParticleSystem* fire = nullptr;
    Trail* trail = nullptr;
    LensFlare* flare = nullptr;
};

// The jet built from boxes, cylinders and cones, nose along +z, about 13 long.
MeshPtr MakeDemoJet();
// Height of the demo terrain at a point (also used to place things on it).
float DemoTerrainHeight(float x, float z);

RenderDemo BuildRenderDemo(RenderWorld& world);
// Moves the jets, their effects and the camera to time t (seconds); the caller
// still steps world.Update for the particles and trails.
void AnimateRenderDemo(RenderWorld& world, float t);

}  // namespace engine
