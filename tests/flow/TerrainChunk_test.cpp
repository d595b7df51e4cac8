// Terrain chunks: the error each detail level admits, and the walls along
// coarser borders that leave no gap between neighbours at any two levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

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
float RidgeOnFlat(int i, int j) { return i < 8 ? 20.f : 20.f + 30.f * std::sin(float(i * i + 3 * j) * 0.7f); }
// Strictly convex: every triangle larger than half a cell bends away from some grid point.
float Bowl(int i, int j) { return float(i * i + j * j) + 0.5f * float(i * j); }
float Rough(int i, int j) {
    return 40.f * std::sin(float(i) * 0.9f) * std::cos(float(j) * 1.7f) + float((i * 7 + j * 13) % 5);
}

// The mesh's ground surface (its triangles that are not upright walls) at
// (x, z): the lowest and highest heights of the triangles that cover the
// point (the same where the surface is whole), or nothing when none does.
std::optional<std::pair<float, float>> SurfaceAt(const engine::Mesh& m, float x, float z) {
    std::optional<std::pair<float, float>> span;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                   &c = m.positions[m.indices[t + 2]];
        const float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
        if (std::fabs(area) < 1e-6f) continue;
        const float wb = ((x - a.x) * (c.z - a.z) - (z - a.z) * (c.x - a.x)) / area;
        const float wc = ((b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x)) / area;
        if (wb < -1e-5f || wc < -1e-5f || wb + wc > 1.f + 1e-5f) continue;
        const float y = a.y + wb * (b.y - a.y) + wc * (c.y - a.y);
        span = span ? std::pair(std::min(span->first, y), std::max(span->second, y)) : std::pair(y, y);
    }
    return span;
}

// The ground area the mesh's surface triangles cover, overlaps counted twice.
float SurfaceArea(const engine::Mesh& m) {
    float sum = 0.f;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                   &c = m.positions[m.indices[t + 2]];
        sum += 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
    }
    return sum;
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
// Four chunks of 16 cells meeting at (160, 160): along each shared border,
// every pair of levels leaves no opening between the two surfaces; with
// sameLevelsMeet, two neighbours at one level also share their border line.
void ExpectNoGapAtAnyTwoLevels(const TerrainChunk (&chunks)[2][2], bool sameLevelsMeet) {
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
                    if (sameLevelsMeet && la == lb) {
                        EXPECT_NEAR(ca.surface, cb.surface, 1e-3f) << "same level, at " << s;
                    }
                    std::vector<std::pair<float, float>> spans = ca.spans;
                    spans.insert(spans.end(), cb.spans.begin(), cb.spans.end());
                    const float lo = std::min(ca.surface, cb.surface), hi = std::max(ca.surface, cb.surface);
                    EXPECT_TRUE(Covers(spans, lo, hi))
                        << "levels " << la << "/" << lb << " at " << s << ": open from " << lo << " to " << hi;
                    // A wall stays between its chunk's surface and the full border (level 0): no fence
                    // stands out above the ground or hangs below it.
                    if (lb == 0) {
                        const float full = CutAt(*p.a.meshes[0], p.alongZ, 160.f, s).surface;
                        for (const auto& [wlo, whi] : ca.spans) {
                            EXPECT_GE(wlo, std::min(full, ca.surface) - 1e-3f) << "level " << la << " at " << s;
                            EXPECT_LE(whi, std::max(full, ca.surface) + 1e-3f) << "level " << la << " at " << s;
                        }
                    }
                }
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
    ExpectNoGapAtAnyTwoLevels(chunks, true);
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

TEST(TerrainChunk, AdaptiveLevelsStayWithinTheirErrorOfEveryGridPoint) {
    const Grid flat(17, 17, Flat), tilted(17, 17, Tilted), bump(17, 17, OneBump), peak(17, 17, KeptPeak),
        rough(33, 33, Rough), ridge(17, 17, RidgeOnFlat);
    const std::vector<float> thresholds = {0.05f, 0.5f, 1.f, 2.5f, 6.f, 20.f, 100.f};
    struct Case {
        const char* name;
        const Grid& grid;
        int column, row;
    } cases[] = {{"flat", flat, 0, 0},     {"plane", tilted, 0, 0}, {"bump", bump, 0, 0},          {"peak", peak, 0, 0},
                 {"rough", rough, 16, 16}, {"ridge", ridge, 0, 0},  {"rough, corner", rough, 0, 0}};
    for (const Case& c : cases) {
        const TerrainChunk chunk = TerrainChunk::BuildAdaptive(c.grid.View(), c.column, c.row, 16, thresholds);
        ASSERT_EQ(chunk.meshes.size(), thresholds.size() + 1) << c.name;
        ASSERT_EQ(chunk.errors.size(), chunk.meshes.size()) << c.name;
        for (std::size_t k = 0; k < chunk.meshes.size(); ++k) {
            const engine::Mesh& m = *chunk.meshes[k];
            EXPECT_TRUE(m.Validate()) << c.name << " level " << k;
            // The surface covers the chunk once: no hole, no overlap.
            EXPECT_NEAR(SurfaceArea(m), 160.f * 160.f, 1e-1f) << c.name << " level " << k;
            const float allowed = k == 0 ? 0.f : thresholds[k - 1];
            EXPECT_LE(chunk.errors[k], allowed + 1e-4f) << c.name << " level " << k;
            if (k > 0) {
                EXPECT_GE(chunk.errors[k], chunk.errors[k - 1]) << c.name << " level " << k;
            }
            float worst = 0.f;
            for (int j = 0; j <= 16; ++j)
                for (int i = 0; i <= 16; ++i) {
                    const float x = float(c.column + i) * 10.f, z = float(c.row + j) * 10.f;
                    const auto span = SurfaceAt(m, x, z);
                    ASSERT_TRUE(span.has_value()) << c.name << " level " << k << " misses " << x << "," << z;
                    // Triangles meeting at a grid point meet at one height: no crack inside the chunk.
                    EXPECT_NEAR(span->first, span->second, 1e-3f)
                        << c.name << " level " << k << " at " << x << "," << z;
                    worst = std::max(
                        worst,
                        std::fabs(span->first -
                                  c.grid.heights[std::size_t(c.row + j) * c.grid.columns + std::size_t(c.column + i)]));
                }
            // The recorded error is what the surface really shows: not less, and not a loose bound either
            // (levels that share the mesh before them share its error too).
            EXPECT_LE(worst, chunk.errors[k] + 1e-3f) << c.name << " level " << k;
            EXPECT_NEAR(worst, chunk.errors[k], 1e-3f) << c.name << " level " << k;
        }
    }
}

TEST(TerrainChunk, AdaptiveLevelsForEachThreshold) {
    const Grid flat(17, 17, Flat), tilted(17, 17, Tilted), bump(17, 17, OneBump), bowl(17, 17, Bowl),
        rough(33, 33, Rough);
    // Surface triangles per level (walls apart) for thresholds 0.5, 6 and 8 m.
    struct Case {
        const char* name;
        const Grid& grid;
        std::size_t full, half, six, eight;
    } cases[] = {
        // Flat ground and a plane are two triangles even at full detail.
        {"flat", flat, 2, 2, 2, 2},
        {"plane", tilted, 2, 2, 2, 2},
        // A 7 m bump inside the chunk: kept while the threshold is under its height, gone above it.
        {"bump", bump, 0, 0, 0, 2},
        // A bowl merges nothing at full detail: every half cell stays.
        {"bowl", bowl, 512, 0, 0, 0},
    };
    const std::vector<float> thresholds = {0.5f, 6.f, 8.f, 0.f};
    const auto surface = [](const engine::Mesh& m) {
        std::size_t n = 0;
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                       &c = m.positions[m.indices[t + 2]];
            if (std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x)) > 1e-6f) ++n;
        }
        return n;
    };
    for (const Case& c : cases) {
        const TerrainChunk chunk = TerrainChunk::BuildAdaptive(c.grid.View(), 0, 0, 16, thresholds);
        ASSERT_EQ(chunk.meshes.size(), 5u) << c.name;
        const std::size_t counts[4] = {surface(*chunk.meshes[0]), surface(*chunk.meshes[1]), surface(*chunk.meshes[2]),
                                       surface(*chunk.meshes[3])};
        if (c.full) {
            EXPECT_EQ(counts[0], c.full) << c.name;
        }
        if (c.half) {
            EXPECT_EQ(counts[1], c.half) << c.name;
        }
        if (c.six) {
            EXPECT_EQ(counts[2], c.six) << c.name;
        }
        if (c.eight) {
            EXPECT_EQ(counts[3], c.eight) << c.name;
        }
        // Each threshold keeps at most the triangles of the one below it.
        for (std::size_t k = 1; k < 4; ++k) EXPECT_LE(counts[k], counts[k - 1]) << c.name << " level " << k;
        // A threshold of zero merges nothing more: the level before serves again.
        EXPECT_EQ(chunk.meshes[4], chunk.meshes[3]) << c.name;
    }
    // The bump stays while the threshold is under 7 m, so those levels keep more than two triangles.
    const TerrainChunk b = TerrainChunk::BuildAdaptive(bump.View(), 0, 0, 16, thresholds);
    EXPECT_GT(surface(*b.meshes[2]), 2u);
    EXPECT_LT(surface(*b.meshes[0]), 512u) << "the flat ground around the bump merges at full detail";
    // An empty ladder leaves the exact level alone; a chunk off the grid has none.
    EXPECT_EQ(TerrainChunk::BuildAdaptive(rough.View(), 0, 0, 16, {}).meshes.size(), 1u);
    EXPECT_TRUE(TerrainChunk::BuildAdaptive(rough.View(), 32, 0, 16, thresholds).meshes.empty());
}

TEST(TerrainChunk, AdaptiveLevelsKeepDetailOnTheRidgeAndMergeTheFlat) {
    const Grid ridge(17, 17, RidgeOnFlat);
    const TerrainChunk c = TerrainChunk::BuildAdaptive(ridge.View(), 0, 0, 16, {1.f});
    ASSERT_EQ(c.meshes.size(), 2u);
    // Surface triangles west of the ridge (x < 70) and on it.
    const auto count = [](const engine::Mesh& m, std::size_t& flatSide, std::size_t& ridgeSide) {
        flatSide = ridgeSide = 0;
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                       &d = m.positions[m.indices[t + 2]];
            if (std::fabs((b.x - a.x) * (d.z - a.z) - (b.z - a.z) * (d.x - a.x)) < 1e-6f) continue;  // a wall
            ((a.x + b.x + d.x) / 3.f < 70.f ? flatSide : ridgeSide)++;
        }
    };
    // Against the grid's own cells, two triangles each.
    std::size_t flatFull, ridgeFull, flatKept, ridgeKept;
    count(*TerrainChunk::Build(ridge.View(), 0, 0, 16, 1).meshes[0], flatFull, ridgeFull);
    count(*c.meshes[1], flatKept, ridgeKept);
    EXPECT_LT(flatKept * 4, flatFull) << flatKept << " of " << flatFull << " kept on the flat side";
    EXPECT_GT(ridgeKept * 4, ridgeFull * 3) << ridgeKept << " of " << ridgeFull << " kept on the ridge";
}

TEST(TerrainChunk, AdaptiveNeighboursAtAnyTwoLevelsLeaveNoGap) {
    const Grid g(33, 33, Rough);
    const TerrainGrid v = g.View();
    const std::vector<float> t = {0.5f, 2.f, 5.f, 12.f, 30.f, 80.f};
    const TerrainChunk chunks[2][2] = {
        {TerrainChunk::BuildAdaptive(v, 0, 0, 16, t), TerrainChunk::BuildAdaptive(v, 16, 0, 16, t)},
        {TerrainChunk::BuildAdaptive(v, 0, 16, 16, t), TerrainChunk::BuildAdaptive(v, 16, 16, 16, t)}};
    ExpectNoGapAtAnyTwoLevels(chunks, false);
}
