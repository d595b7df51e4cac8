#pragma once
// A square piece of a terrain tile's height grid at several detail levels.
// Regular levels keep every 2^k-th grid point; adaptive ones keep the points
// the ground's shape needs (see BuildAdaptive). Each level knows the largest height
// by which its surface strays from the full grid, and each coarser level
// walls off the space between its border and the full grid's border, so two
// neighbours at any two levels leave no crack between them.
#include <vector>

#include "engine/render/MeshBuilder.h"

struct TerrainGrid {
    // Row-major points, `columns` per row (x), `rows` rows (z), one normal each.
    const std::vector<float>& heights;
    const std::vector<engine::Vec3>& normals;
    int columns = 0;
    int rows = 0;
    float cellX = 1.f;
    float cellZ = 1.f;

    float At(int column, int row) const { return heights[std::size_t(row) * columns + column]; }
};

class TerrainChunk {
public:
    std::vector<engine::MeshPtr> meshes;  // level 0 (full detail) first
    std::vector<float> errors;            // per level, rising; level 0 is exact

    // The chunk of `cells` x `cells` cells whose first point is (column, row)
    // of the grid, with `levels` levels (fewer when the chunk is too small to
    // halve again; cells is rounded down to a power of two).
    static TerrainChunk Build(const TerrainGrid& grid, int column, int row, int cells, int levels);
    // The same chunk with levels that follow the ground: level k is the
    // coarsest network of right triangles (halved along their long edges)
    // whose surface stays within thresholds[k - 1] of every grid point, so
    // flat and smooth ground gets large triangles while ridges keep theirs.
    // Level 0 is exact (merged only where points lie in one plane). A level
    // that merges nothing more shares the mesh before it, so every chunk has
    // one level per threshold. Each level's error is the largest its surface
    // really shows, never above its threshold.
    static TerrainChunk BuildAdaptive(const TerrainGrid& grid, int column, int row, int cells,
                                      const std::vector<float>& thresholds);

    // The largest height difference between the full grid and the surface
    // that keeps every `step`-th point, over the chunk's points.
    static float LevelError(const TerrainGrid& grid, int column, int row, int cells, int step);
    // The height of a border of points drawn keeping every `step`-th point, at point t.
    static float BorderHeight(const std::vector<float>& border, int step, int t);
};
