// Terrain chunks: the error each detail level admits, and the walls along
// coarser borders that leave no gap between neighbours at any two levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flow/TerrainChunk.h"

using engine::Vec3;

namespace {
struct Grid {
    int columns, rows;
    std::vector<float> heights;
    std::vector<Vec3> normals;
    Grid(int c, int r, float (*f)(int, int)) : columns(c), rows(r) {
        for (int j = 0; j < r; ++j)
            for (int i = 0; i < c; ++i) heights.push_back(f(i, j));
        normals.assign(heights.size(), Vec3(0.f, 1.f, 0.f));
    }
    TerrainGrid View() const { return {heights, normals, columns, rows, 10.f, 10.f}; }
};

float Flat(int, int) { return 50.f; }
float Tilted(int i, int j) { return 3.f * float(i) - 2.f * float(j); }
float OneBump(int i, int j) { return i == 3 && j == 5 ? 7.f : 0.f; }
float KeptPeak(int i, int j) { return i == 4 && j == 4 ? 5.f : 0.f; }
float Rough(int i, int j) {
    return 40.f * std::sin(float(i) * 0.9f) * std::cos(float(j) * 1.7f) + float((i * 7 + j * 13) % 5);
}

// What a chunk's mesh covers in the plane of one of its borders (x = line
// when alongZ, else z = line), at position s along it: the surface's height
// there and the vertical spans of the triangles lying in that plane.
struct BorderCut {
    float surface = -1e30f;
    std::vector<std::pair<float, float>> spans;
};

BorderCut CutAt(const engine::Mesh& m, bool alongZ, float line, float s) {
    BorderCut cut;
    const auto on = [&](const Vec3& v) { return std::fabs((alongZ ? v.x : v.z) - line) < 1e-3f; };
    const auto along = [&](const Vec3& v) { return alongZ ? v.z : v.x; };
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 p[3] = {m.positions[m.indices[t]], m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]]};
        const bool wall = on(p[0]) && on(p[1]) && on(p[2]);
        // The triangle's extent over the vertical line at s, from its edges in the plane.
        float lo = 1e30f, hi = -1e30f;
        for (int e = 0; e < 3; ++e) {
            const Vec3 &a = p[e], &b = p[(e + 1) % 3];
            if (!on(a) || !on(b)) continue;
            const float sa = along(a), sb = along(b);
            if (s < std::min(sa, sb) - 1e-4f || s > std::max(sa, sb) + 1e-4f) continue;
            if (std::fabs(sb - sa) < 1e-6f) {
                lo = std::min({lo, a.y, b.y});
                hi = std::max({hi, a.y, b.y});
            } else {
                const float y = a.y + (s - sa) / (sb - sa) * (b.y - a.y);
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
        if (lo > hi) continue;
        if (wall) {
            cut.spans.emplace_back(lo, hi);
        } else {
            cut.surface = std::max(cut.surface, hi);  // a surface triangle's edge along the border
        }
    }
    return cut;
}

// True when the spans join into one run from lo to hi.
bool Covers(std::vector<std::pair<float, float>> spans, float lo, float hi) {
    std::sort(spans.begin(), spans.end());
    float reach = lo;
    for (const auto& [a, b] : spans) {
        if (a > reach + 1e-3f) break;
        reach = std::max(reach, b);
    }
    return reach >= hi - 1e-3f;
}
}  // namespace

TEST(TerrainChunk, LevelErrorsMeasureWhatCoarserLevelsDrop) {
    const Grid flat(17, 17, Flat), tilted(17, 17, Tilted), bump(17, 17, OneBump), peak(17, 17, KeptPeak);
    struct Case {
        const char* name;
        const Grid& grid;
        int step;
        float error;
    } cases[] = {
        {"flat, any step", flat, 8, 0.f},
        {"a plane stays exact", tilted, 16, 0.f},
        {"full detail is exact", bump, 1, 0.f},
        {"a bump off the kept points", bump, 2, 7.f},
        // A kept peak is drawn sloping over the dropped points beside it: half its height there.
        {"a kept peak, step 2", peak, 2, 2.5f},
        {"a dropped peak, step 8", peak, 8, 5.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TerrainChunk::LevelError(c.grid.View(), 0, 0, 16, c.step), c.error, 1e-4f) << c.name;
}

TEST(TerrainChunk, LevelsHalveAndErrorsRise) {
    const Grid g(33, 33, Rough);
    const TerrainChunk c = TerrainChunk::Build(g.View(), 16, 0, 16, 5);
    ASSERT_EQ(c.meshes.size(), 5u);
    ASSERT_EQ(c.errors.size(), 5u);
    EXPECT_EQ(c.errors[0], 0.f);
    for (std::size_t k = 1; k < c.errors.size(); ++k) {
        EXPECT_GE(c.errors[k], c.errors[k - 1]);
        EXPECT_LT(c.meshes[k]->TriangleCount(), c.meshes[0]->TriangleCount());
    }
    // Full detail: 16 x 16 cells, two triangles each, nothing more.
    EXPECT_EQ(c.meshes[0]->TriangleCount(), 16u * 16u * 2u);
    for (const auto& m : c.meshes) EXPECT_TRUE(m->Validate());
    // A chunk reaching past the grid is cut to the part that is there; outside it there is none.
    EXPECT_EQ(TerrainChunk::Build(g.View(), 24, 24, 16, 5).meshes.size(), 4u);  // 8 cells: steps 1, 2, 4, 8
    EXPECT_TRUE(TerrainChunk::Build(g.View(), 32, 0, 16, 5).meshes.empty());
}

TEST(TerrainChunk, NeighboursAtAnyTwoLevelsLeaveNoGap) {
    const Grid g(33, 33, Rough);
    const TerrainGrid v = g.View();
    const TerrainChunk chunks[2][2] = {{TerrainChunk::Build(v, 0, 0, 16, 5), TerrainChunk::Build(v, 16, 0, 16, 5)},
                                       {TerrainChunk::Build(v, 0, 16, 16, 5), TerrainChunk::Build(v, 16, 16, 16, 5)}};
    struct Pair {
        const TerrainChunk& a;
        const TerrainChunk& b;
        bool alongZ;  // the shared border runs along z (x fixed at 160)
        float start;  // where it starts along its direction
    } pairs[] = {{chunks[0][0], chunks[0][1], true, 0.f},
                 {chunks[1][0], chunks[1][1], true, 160.f},
                 {chunks[0][0], chunks[1][0], false, 0.f},
                 {chunks[0][1], chunks[1][1], false, 160.f}};
    for (const Pair& p : pairs)
        for (std::size_t la = 0; la < p.a.meshes.size(); ++la)
            for (std::size_t lb = 0; lb < p.b.meshes.size(); ++lb)
                // At every grid point of the border and halfway between them.
                for (int h = 0; h <= 32; ++h) {
                    const float s = p.start + float(h) * 5.f;
                    const BorderCut ca = CutAt(*p.a.meshes[la], p.alongZ, 160.f, s);
                    const BorderCut cb = CutAt(*p.b.meshes[lb], p.alongZ, 160.f, s);
                    ASSERT_GT(ca.surface, -1e29f);
                    ASSERT_GT(cb.surface, -1e29f);
                    if (la == lb) {
                        EXPECT_NEAR(ca.surface, cb.surface, 1e-3f) << "same level, at " << s;
                    }
                    std::vector<std::pair<float, float>> spans = ca.spans;
                    spans.insert(spans.end(), cb.spans.begin(), cb.spans.end());
                    const float lo = std::min(ca.surface, cb.surface), hi = std::max(ca.surface, cb.surface);
                    EXPECT_TRUE(Covers(spans, lo, hi))
                        << "levels " << la << "/" << lb << " at " << s << ": open from " << lo << " to " << hi;
                }
}

TEST(TerrainChunk, OnlyBordersThatLeaveTheFullOneGetWalls) {
    const Grid rough(17, 17, Rough), tilted(17, 17, Tilted);
    const TerrainChunk r = TerrainChunk::Build(rough.View(), 0, 0, 16, 5);
    EXPECT_EQ(r.meshes[0]->TriangleCount(), 16u * 16u * 2u);
    EXPECT_GT(r.meshes[1]->TriangleCount(), 8u * 8u * 2u) << "a coarser rough border gets walls";
    // A plane's coarser borders lie on the full ones: nothing to wall off.
    const TerrainChunk t = TerrainChunk::Build(tilted.View(), 0, 0, 16, 5);
    for (std::size_t k = 0; k < t.meshes.size(); ++k) {
        const std::size_t n = std::size_t(16 >> k);
        EXPECT_EQ(t.meshes[k]->TriangleCount(), n * n * 2u) << k;
    }
}

TEST(TerrainChunk, BorderHeightFollowsTheKeptPoints) {
    const std::vector<float> border = {0.f, 10.f, 6.f, -4.f, 2.f};
    struct Case {
        int step, t;
        float height;
    } cases[] = {
        {1, 3, -4.f}, {2, 1, 3.f},  {2, 3, 4.f},  {2, 4, 2.f},
        {4, 2, 1.f},  {4, 3, 1.5f}, {8, 3, 1.5f},  // longer than the border: its two ends
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TerrainChunk::BorderHeight(border, c.step, c.t), c.height) << c.step << " " << c.t;
}
