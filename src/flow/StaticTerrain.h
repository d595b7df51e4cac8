#pragma once
// One terrain tile drawn as a plain mesh. Its grid mesh is built from the
// level's height grid when the level loads; the material's main texture is
// the built-in look or a downloaded picture.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

class LevelManager;

class StaticTerrain : public engine::Behaviour {
public:
    engine::MaterialPtr MatTerrain;
    int xSize = 100;
    int zSize = 100;

    // Builds the tile's mesh (xSize + 1) x (zSize + 1) vertices from the grid of
    // the level, placed at the object's position; adds the MeshRenderer.
    void BuildMesh(const LevelManager& level, int row, int column);
};
