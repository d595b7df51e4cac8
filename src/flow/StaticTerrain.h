#pragma once
// One terrain tile. Its grid mesh is built from the level's height grid when
// the level loads and kept at full resolution; what draws are its square
// chunks, each with coarser levels that follow the ground (large triangles
// where it is flat or smooth) and that the culling picks by on-screen error. The
// material's main texture is the built-in look or a downloaded picture.
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

class LevelManager;
namespace engine {
class MeshRenderer;
}

class StaticTerrain : public engine::Behaviour {
public:
    engine::MaterialPtr MatTerrain;
    int xSize = 100;
    int zSize = 100;

    // Builds the tile's mesh (xSize + 1) x (zSize + 1) vertices from the grid of
    // the level, placed at the object's position; adds the MeshRenderer.
    void BuildMesh(const LevelManager& level, int row, int column);

    // Cells along a chunk's side, and detail levels per chunk: the first
    // coarse level may stray ChunkFinestError metres, each next one
    // ChunkErrorRatio times more (close steps, so the level picked for a
    // distance wastes little of the allowed error).
    static constexpr int ChunkCells = 16;
    static constexpr int ChunkLevels = 32;
    static constexpr float ChunkFinestError = 0.05f;
    static constexpr float ChunkErrorRatio = 1.3f;
    static std::vector<float> ChunkThresholds();
    // Draws each tile whole at full resolution instead of its chunks (for comparisons).
    static inline bool WholeTiles = false;
    const std::vector<engine::MeshRenderer*>& Chunks() const { return chunks_; }

private:
    void BuildChunks(const std::vector<float>& heights, const std::vector<engine::Vec3>& normals, int columns, int rows,
                     float cellX, float cellZ);
    std::vector<engine::MeshRenderer*> chunks_;
};
