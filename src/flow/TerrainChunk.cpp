#include "flow/TerrainChunk.h"

#include <algorithm>
#include <cmath>

namespace {
using engine::Vec3;

// Under this the skirt would only just meet the other surface; a little more
// keeps rounding from opening a hairline.
constexpr float kSkirtMargin = 0.5f;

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

engine::MeshPtr LevelMesh(const TerrainGrid& g, int column, int row, int cells, int step, float skirt) {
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
    // The skirts: each border's points copied `skirt` lower, the wall facing out of the chunk.
    struct Border {
        int i0, j0, di, dj;
        Vec3 out;
    };
    const Border borders[4] = {{0, 0, 1, 0, {0.f, 0.f, -1.f}},
                               {0, n, 1, 0, {0.f, 0.f, 1.f}},
                               {0, 0, 0, 1, {-1.f, 0.f, 0.f}},
                               {n, 0, 0, 1, {1.f, 0.f, 0.f}}};
    for (const Border& b : borders) {
        const auto first = static_cast<std::uint32_t>(m->positions.size());
        for (int t = 0; t <= n; ++t) {
            const std::uint32_t top = index(b.i0 + b.di * t, b.j0 + b.dj * t);
            m->positions.push_back(m->positions[top] - Vec3(0.f, skirt, 0.f));
            m->normals.push_back(m->normals[top]);
            m->uvs.push_back(m->uvs[top]);
        }
        for (int t = 0; t < n; ++t) {
            const std::uint32_t t0 = index(b.i0 + b.di * t, b.j0 + b.dj * t);
            const std::uint32_t t1 = index(b.i0 + b.di * (t + 1), b.j0 + b.dj * (t + 1));
            const std::uint32_t b0 = first + std::uint32_t(t), b1 = b0 + 1;
            AddFacing(*m, t0, t1, b0, b.out);
            AddFacing(*m, t1, b1, b0, b.out);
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

float TerrainChunk::BorderRise(const std::vector<float>& border, int step, const std::vector<int>& otherSteps) {
    float worst = 0.f;
    for (int t = 0; t < static_cast<int>(border.size()); ++t)
        for (int other : otherSteps)
            worst = std::max(worst, BorderHeight(border, step, t) - BorderHeight(border, other, t));
    return worst;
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
    std::vector<float> border[4];
    for (int t = 0; t <= cells; ++t) {
        border[0].push_back(g.At(column + t, row));
        border[1].push_back(g.At(column + t, row + cells));
        border[2].push_back(g.At(column, row + t));
        border[3].push_back(g.At(column + cells, row + t));
    }
    // A neighbour shares the border's points and cuts the same steps, so the
    // deepest gap is known from this side alone.
    float rise = 0.f;
    for (const auto& b : border)
        for (int s : steps) rise = std::max(rise, BorderRise(b, s, steps));
    chunk.skirtDepth = rise + kSkirtMargin;
    for (int s : steps) {
        const float e = LevelError(g, column, row, cells, s);
        chunk.errors.push_back(chunk.errors.empty() ? e : std::max(e, chunk.errors.back()));
        chunk.meshes.push_back(LevelMesh(g, column, row, cells, s, chunk.skirtDepth));
    }
    return chunk;
}
