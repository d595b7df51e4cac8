#include "flow/TerrainChunk.h"

#include <algorithm>
#include <cmath>

namespace {
using engine::Vec3;

// Heights closer than this count as the same: no wall between them.
constexpr float kSame = 1e-4f;

int FloorPowerOfTwo(int n) {
    int p = 1;
    while (p * 2 <= n) p *= 2;
    return p;
}

// Adds a triangle turned so its face points along `facing`.
void AddFacing(engine::Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& facing) {
    const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(face, facing) < 0.f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

engine::MeshPtr LevelMesh(const TerrainGrid& g, int column, int row, int cells, int step) {
    const int n = cells / step;
    auto m = std::make_shared<engine::Mesh>();
    const auto index = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const int c = column + i * step, r = row + j * step;
            m->positions.emplace_back(float(c) * g.cellX, g.At(c, r), float(r) * g.cellZ);
            m->normals.push_back(g.normals[std::size_t(r) * g.columns + c]);
            m->uvs.emplace_back(float(c) / float(std::max(g.columns - 1, 1)),
                                float(r) / float(std::max(g.rows - 1, 1)));
        }
    const Vec3 up(0.f, 1.f, 0.f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = index(i, j), above = index(i, j + 1), diag = index(i + 1, j + 1),
                                right = index(i + 1, j);
            AddFacing(*m, a, above, diag, up);
            AddFacing(*m, a, diag, right, up);
        }
    // Where a coarser level's border leaves the full grid's border, a wall in
    // the border's plane fills the space between them. A neighbour at any
    // level meets the full border or walls off to it itself, so the two always
    // close up; the full level needs no wall. The gap shows only from the side
    // of the lower surface (from the higher one it lies behind that surface),
    // so each piece of wall faces that side: into this chunk where its border
    // runs below the full one, out of it where it runs above.
    if (step > 1) {
        struct Border {
            int c0, r0, dc, dr;
            Vec3 out;
        };
        const Border borders[4] = {{column, row, 1, 0, {0.f, 0.f, -1.f}},
                                   {column, row + cells, 1, 0, {0.f, 0.f, 1.f}},
                                   {column, row, 0, 1, {-1.f, 0.f, 0.f}},
                                   {column + cells, row, 0, 1, {1.f, 0.f, 0.f}}};
        std::vector<float> full(std::size_t(cells) + 1);
        for (const Border& b : borders) {
            for (int t = 0; t <= cells; ++t) full[std::size_t(t)] = g.At(b.c0 + b.dc * t, b.r0 + b.dr * t);
            const auto point = [&](float t, float y) {
                const float c = float(b.c0) + float(b.dc) * t, r = float(b.r0) + float(b.dr) * t;
                const int ci = std::clamp(int(std::lround(c)), 0, g.columns - 1);
                const int ri = std::clamp(int(std::lround(r)), 0, g.rows - 1);
                m->positions.emplace_back(c * g.cellX, y, r * g.cellZ);
                m->normals.push_back(g.normals[std::size_t(ri) * g.columns + ci]);
                m->uvs.emplace_back(c / float(std::max(g.columns - 1, 1)), r / float(std::max(g.rows - 1, 1)));
                return static_cast<std::uint32_t>(m->positions.size() - 1);
            };
            // Facing for a piece whose coarse border lies `rise` above the full one.
            const auto facing = [&](float rise) { return rise > 0.f ? b.out : -b.out; };
            for (int t = 0; t < cells; ++t) {
                const float l0 = TerrainChunk::BorderHeight(full, step, t),
                            l1 = TerrainChunk::BorderHeight(full, step, t + 1);
                const float f0 = full[std::size_t(t)], f1 = full[std::size_t(t + 1)];
                const float d0 = l0 - f0, d1 = l1 - f1;
                const bool g0 = std::fabs(d0) > kSame, g1 = std::fabs(d1) > kSame;
                if (!g0 && !g1) continue;
                const std::uint32_t L0 = point(float(t), l0), L1 = point(float(t + 1), l1);
                if (g0 && g1 && (d0 > 0.f) != (d1 > 0.f)) {
                    // The borders cross inside the segment: one piece each side of the crossing.
                    const float k = d0 / (d0 - d1);
                    const std::uint32_t X = point(float(t) + k, l0 + k * (l1 - l0));
                    AddFacing(*m, L0, X, point(float(t), f0), facing(d0));
                    AddFacing(*m, X, L1, point(float(t + 1), f1), facing(d1));
                    continue;
                }
                const Vec3 face = facing(g0 ? d0 : d1);
                if (g0 && g1) {
                    const std::uint32_t F0 = point(float(t), f0), F1 = point(float(t + 1), f1);
                    AddFacing(*m, L0, L1, F1, face);
                    AddFacing(*m, L0, F1, F0, face);
                } else {
                    AddFacing(*m, L0, L1, g0 ? point(float(t), f0) : point(float(t + 1), f1), face);
                }
            }
        }
    }
    m->name = "TerrainChunk";
    m->Touch();
    return m;
}
}  // namespace

float TerrainChunk::LevelError(const TerrainGrid& g, int column, int row, int cells, int step) {
    if (step <= 1 || cells < step) return 0.f;
    float worst = 0.f;
    for (int dr = 0; dr <= cells; ++dr)
        for (int dc = 0; dc <= cells; ++dc) {
            const int c0 = column + std::min(dc / step * step, cells - step);
            const int r0 = row + std::min(dr / step * step, cells - step);
            const float u = float(column + dc - c0) / float(step), v = float(row + dr - r0) / float(step);
            const float h0 = g.At(c0, r0), hUp = g.At(c0, r0 + step), hDiag = g.At(c0 + step, r0 + step),
                        hRight = g.At(c0 + step, r0);
            // The same split of each square as the mesh: along its diagonal from (c0, r0).
            const float coarse = v >= u ? h0 + v * (hUp - h0) + u * (hDiag - hUp)
                                        : h0 + u * (hRight - h0) + v * (hDiag - hRight);
            worst = std::max(worst, std::fabs(coarse - g.At(column + dc, row + dr)));
        }
    return worst;
}

float TerrainChunk::BorderHeight(const std::vector<float>& border, int step, int t) {
    const int last = static_cast<int>(border.size()) - 1;
    if (last <= 0) return border.empty() ? 0.f : border[0];
    step = std::clamp(step, 1, last);
    const int t0 = std::min(t / step * step, last - step);
    const float f = float(t - t0) / float(step);
    return border[std::size_t(t0)] + f * (border[std::size_t(t0 + step)] - border[std::size_t(t0)]);
}

TerrainChunk TerrainChunk::Build(const TerrainGrid& g, int column, int row, int cells, int levels) {
    TerrainChunk chunk;
    cells = std::min({cells, g.columns - 1 - column, g.rows - 1 - row});
    if (cells < 1 || column < 0 || row < 0 || g.heights.size() < std::size_t(g.columns) * std::size_t(g.rows) ||
        g.normals.size() < g.heights.size())
        return chunk;
    cells = FloorPowerOfTwo(cells);
    std::vector<int> steps;
    for (int s = 1; s <= cells && int(steps.size()) < std::max(levels, 1); s *= 2) steps.push_back(s);
    for (int s : steps) {
        const float e = LevelError(g, column, row, cells, s);
        chunk.errors.push_back(chunk.errors.empty() ? e : std::max(e, chunk.errors.back()));
        chunk.meshes.push_back(LevelMesh(g, column, row, cells, s));
    }
    return chunk;
}
