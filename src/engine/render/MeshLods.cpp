/*
 * Simplifies a mesh by snapping its vertices to a grid and merging those that share a cell.
 * Cluster makes one such version in two passes over the vertices, first the mean position of each
 * cell, then the merged vertices, before it rewrites the triangles. Build calls it with growing
 * cells and keeps the results that save enough triangles. It starts from the full mesh each time,
 * so each error is measured against the original and not against the previous level.
 */
#include "engine/render/MeshLods.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {
namespace {
// Six directions: the axis a normal leans along most, and its sign.
int NormalBucket(const Vec3& n) {
    // The result is 0 to 5: (0, 0, -1) has axis 2 and a negative sign, which gives 5. On a tie x
    // wins over y and y over z, so a zero normal lands in 0.
    const Vec3 a = glm::abs(n);
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    return axis * 2 + (n[axis] < 0.f ? 1 : 0);
}

std::uint64_t CellKey(const Vec3& p, const Vec3& origin, float cell) {
    // Grid index along one axis, kept to 20 bits, which hold values up to 1048575. With a cell of
    // 0.5, an offset of 1.2 from the origin gives floor(2.4), which is 2. Negative values are
    // raised to 0 before the unsigned conversion.
    const auto q = [&](int a) {
        return std::uint64_t(std::max(0.f, std::floor((p[a] - origin[a]) / cell))) & 0xfffffu;
    };
    return q(0) | q(1) << 20 | q(2) << 40;  // 60 bits: room for a normal direction below
}
}  // namespace

MeshPtr MeshLods::Cluster(const Mesh& mesh, float cell, float* error) {
    auto out = std::make_shared<Mesh>();
    out->name = mesh.name + " (lod)";
    if (error) *error = 0.f;
    // The loops below use mesh.indices as subscripts without checks, so a mesh failing Validate is
    // copied unchanged with error 0. Writing the test as !(cell > 0) also catches NaN.
    if (!(cell > 0.f) || mesh.positions.empty() || !mesh.Validate()) {
        *out = mesh;
        return out;
    }
    const Vec3 origin = mesh.GetBounds().min;
    // An attribute takes part only when it has one entry per position; otherwise the result goes
    // without it.
    const bool hasNormals = mesh.normals.size() == mesh.positions.size();
    const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
    const bool hasColors = mesh.colors.size() == mesh.positions.size();
    // The mean position of each cell.
    struct Cell {
        Vec3 sum{0.f};
        int count = 0;
    };
    std::unordered_map<std::uint64_t, Cell> cells;
    std::vector<std::uint64_t> cellOf(mesh.positions.size());
    // A separate pass, because a mean is known only after its last member has been added.
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        cellOf[i] = CellKey(mesh.positions[i], origin, cell);
        Cell& c = cells[cellOf[i]];
        c.sum += mesh.positions[i];
        ++c.count;
    }
    // One new vertex per cell and normal direction.
    std::unordered_map<std::uint64_t, std::uint32_t> vertexOf;
    std::vector<std::uint32_t> remap(mesh.positions.size());
    std::vector<Vec3> normalSum;
    std::vector<Color> colorSum;
    std::vector<int> members;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const int bucket = hasNormals ? NormalBucket(mesh.normals[i]) : 0;
        // The bucket fits in the three low bits freed by the shift, and 60 + 3 bits still fit the
        // key.
        const std::uint64_t key = cellOf[i] << 3 | std::uint64_t(bucket);
        // If the key is new it gets the index of the vertex about to be appended; otherwise the
        // existing index comes back.
        auto [it, fresh] = vertexOf.try_emplace(key, static_cast<std::uint32_t>(out->positions.size()));
        if (fresh) {
            const Cell& c = cells[cellOf[i]];
            // The mean is taken over the whole cell, not per normal direction, so vertices split
            // by direction still sit on the same point and no gap opens between their faces.
            out->positions.push_back(c.sum / float(c.count));
            // Uvs are taken from the first vertex of the group, not averaged like normals and
            // colours.
            if (hasUvs) out->uvs.push_back(mesh.uvs[i]);
            normalSum.emplace_back(0.f);
            colorSum.push_back(Color(0.f, 0.f, 0.f, 0.f));
            members.push_back(0);
        }
        const std::uint32_t v = it->second;
        remap[i] = v;
        if (hasNormals) normalSum[v] += mesh.normals[i];
        if (hasColors) {
            const Color& c = mesh.colors[i];
            colorSum[v] = Color(colorSum[v].r + c.r, colorSum[v].g + c.g, colorSum[v].b + c.b, colorSum[v].a + c.a);
        }
        ++members[v];
        if (error) *error = std::max(*error, glm::distance(mesh.positions[i], out->positions[v]));
    }
    for (std::size_t v = 0; v < out->positions.size(); ++v) {
        if (hasNormals) {
            const float len = glm::length(normalSum[v]);
            // Normals in one bucket share the sign of their main axis and cannot cancel out; up is
            // the fallback when they were all zero.
            out->normals.push_back(len > 0.f ? normalSum[v] / len : Vec3(0.f, 1.f, 0.f));
        }
        if (hasColors) {
            const float k = 1.f / float(members[v]);
            const Color& s = colorSum[v];
            out->colors.push_back(Color(s.r * k, s.g * k, s.b * k, s.a * k));
        }
    }
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = remap[mesh.indices[t]], b = remap[mesh.indices[t + 1]], c = remap[mesh.indices[t + 2]];
        // Collapsed: two corners in one cell (whatever their normals, the positions meet).
        if (cellOf[mesh.indices[t]] == cellOf[mesh.indices[t + 1]] ||
            cellOf[mesh.indices[t + 1]] == cellOf[mesh.indices[t + 2]] ||
            cellOf[mesh.indices[t]] == cellOf[mesh.indices[t + 2]])
            continue;
        out->indices.insert(out->indices.end(), {a, b, c});
    }
    out->Touch();
    return out;
}

std::vector<MeshLod> MeshLods::Build(const Mesh& mesh, int levels, float firstCell, std::size_t minTriangles) {
    std::vector<MeshLod> lods;
    const Bounds& b = mesh.GetBounds();
    const float diagonal = glm::length(b.max - b.min);
    // The negated comparison rejects a NaN diagonal as well as a mesh shrunk to a point.
    if (mesh.TriangleCount() < minTriangles || !(diagonal > 0.f)) return lods;
    std::size_t left = mesh.TriangleCount();
    float cell = diagonal * firstCell;
    // A cell size that is passed over still uses up one of the `levels` rounds, so fewer levels
    // may come back.
    for (int k = 0; k < levels; ++k, cell *= 2.f) {
        float error = 0.f;
        MeshPtr m = Cluster(mesh, cell, &error);
        if (m->indices.empty()) break;
        // Whole-number form of "more than three quarters remain". With 1000 left, 800 triangles
        // are refused (3200 > 3000) and 750 are kept.
        if (m->TriangleCount() * 4 > left * 3) continue;  // not worth a level yet: try coarser cells
        left = m->TriangleCount();
        // Each level is clustered afresh, so a coarser one could measure a smaller error; this
        // keeps errors from falling along the list.
        if (!lods.empty()) error = std::max(error, lods.back().error);
        lods.push_back({m, error});
    }
    return lods;
}

}  // namespace engine
