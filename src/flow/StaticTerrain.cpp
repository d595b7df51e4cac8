/*
 * Turns the level's height grid into one tile's mesh, material and drawable chunks. BuildMesh
 * samples the heights, corrects scale and normals and sets up the tile's own renderer; unless
 * whole tiles are drawn, it then hands the same heights and finished normals to BuildChunks. That
 * step reads the shared material, so it has to follow the material setup. Chunk renderers are kept
 * between builds and given new meshes.
 */
#include "flow/StaticTerrain.h"

#include "engine/scene/GameObject.h"
#include "engine/world/MeshRenderer.h"
#include "flow/LevelManager.h"
#include "flow/TerrainChunk.h"
#include "flow/TerrainTexture.h"

void StaticTerrain::BuildMesh(const LevelManager& level, int row, int column) {
    const int X = std::max(1, xSize), Z = std::max(1, zSize);
    const engine::Vec3 origin = transform()->Position();
    // A tile spans half the terrain each way: a terrain 2000 wide with 100 cells per tile gives 10
    // per cell.
    const float cellX = level.Data().TotTerrainRealSize.x * 0.5f / X;
    const float cellZ = level.Data().TotTerrainRealSize.z * 0.5f / Z;
    std::vector<float> heights(std::size_t(X + 1) * (Z + 1));
    for (int i = 0; i <= Z; ++i)
        for (int j = 0; j <= X; ++j)
            heights[std::size_t(i) * (X + 1) + j] = level.GridHeight(origin.x + j * cellX, origin.z + i * cellZ);
    // MeshBuilder::Terrain takes one cell size: stretch z when the cells are not square.
    engine::MeshPtr mesh = engine::MeshBuilder::Terrain(heights, X + 1, Z + 1, cellX);
    if (cellZ != cellX && cellX > 0.f) {
        for (auto& p : mesh->positions) p.z *= cellZ / cellX;
        mesh->RecalculateNormals();
        mesh->Touch();
    }
    // Normals from the whole grid, so the shading runs on across the seams between tiles.
    if (mesh->normals.size() == mesh->positions.size()) {
        // Central differences of the level's height, sampled past the tile's edge, so tiles with
        // equal cells give a shared point the same normal. Ground rising 0.5 per metre along x
        // gives (-0.5, 1, 0) before normalizing. The floor on the step avoids dividing by zero.
        const float e = std::max(cellX, 1e-3f);
        for (std::size_t k = 0; k < mesh->positions.size(); ++k) {
            const engine::Vec3 p = origin + mesh->positions[k];
            const float hx = (level.GridHeight(p.x + e, p.z) - level.GridHeight(p.x - e, p.z)) / (2.f * e);
            const float hz = (level.GridHeight(p.x, p.z + e) - level.GridHeight(p.x, p.z - e)) / (2.f * e);
            mesh->normals[k] = glm::normalize(engine::Vec3(-hx, 1.f, -hz));
        }
        mesh->Touch();
    }
    mesh->name = gameObject()->Name();
    // Made only once, so a rebuild keeps the material along with whatever texture it has by then.
    if (!MatTerrain) {
        MatTerrain = engine::Materials::Lit(engine::Color(1, 1, 1), "Terrain" + std::to_string(row) + "x" + std::to_string(column));
        MatTerrain->SetFloat("_SpecStrength", 0.02f);
        MatTerrain->SetMainTexture(MakeTerrainTexture(level, level.Data().Palette, row, column));
    }
    auto* r = gameObject()->GetComponent<engine::MeshRenderer>();
    if (!r) r = gameObject()->AddComponent<engine::MeshRenderer>();
    // The whole tile stays as the full-resolution reference; its chunks draw.
    r->draws = WholeTiles;
    r->SetMesh(mesh);
    r->SetSharedMaterial(MatTerrain);
    if (WholeTiles) {
        r->countsAsTerrain = true;
        return;
    }
    BuildChunks(heights, mesh->normals, X + 1, Z + 1, cellX, cellZ);
}

std::vector<float> StaticTerrain::ChunkThresholds() {
    std::vector<float> t;
    // One threshold fewer than levels, as level 0 needs none: 31 values, starting 0.05, 0.065,
    // 0.0845.
    for (float e = ChunkFinestError; int(t.size()) + 1 < ChunkLevels; e *= ChunkErrorRatio) t.push_back(e);
    return t;
}

void StaticTerrain::BuildChunks(const std::vector<float>& heights, const std::vector<engine::Vec3>& normals,
                                int columns, int rows, float cellX, float cellZ) {
    // Holds references to both vectors, which must outlive the grid.
    const TerrainGrid grid{heights, normals, columns, rows, cellX, cellZ};
    const std::vector<float> thresholds = ChunkThresholds();
    std::size_t n = 0;
    for (int row = 0; row + 1 < rows; row += ChunkCells)
        for (int column = 0; column + 1 < columns; column += ChunkCells, ++n) {
            TerrainChunk chunk = TerrainChunk::BuildAdaptive(grid, column, row, ChunkCells, thresholds);
            if (chunk.meshes.empty()) continue;
            if (n >= chunks_.size()) {
                engine::GameObject* go = engine::GameObject::Create(gameObject()->Name() + "Chunk" + std::to_string(n));
                // Chunk vertices are already measured from the tile's origin, so the child needs
                // no offset of its own.
                go->transform()->SetParent(transform(), false);
                chunks_.push_back(go->AddComponent<engine::MeshRenderer>());
            }
            engine::MeshRenderer* cr = chunks_[n];
            std::vector<engine::MeshLod> lods;
            // Mesh 0 goes to SetMesh, so the coarser list starts at 1.
            for (std::size_t k = 1; k < chunk.meshes.size(); ++k) lods.push_back({chunk.meshes[k], chunk.errors[k]});
            cr->countsAsTerrain = true;
            cr->SetMesh(chunk.meshes[0]);
            cr->SetLods(std::move(lods));
            cr->SetSharedMaterial(MatTerrain);
        }
}
