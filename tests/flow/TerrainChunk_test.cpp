// Terrain chunks: the error each detail level admits, and skirts deep enough
// that two neighbouring chunks at any two levels leave no gap between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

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

// Along one border line (x = const or z = const) of a chunk mesh: the surface
// (highest vertex) and the skirt's bottom (lowest) at each point of the line.
struct Profile {
    std::map<float, std::pair<float, float>> at;  // position along the line -> (top, bottom)
    float Interp(float s, bool top) const {
        auto hi = at.lower_bound(s);
        const auto value = [top](const auto& it) { return top ? it->second.first : it->second.second; };
        if (hi == at.end()) return value(std::prev(hi));
        if (hi->first == s || hi == at.begin()) return value(hi);
        auto lo = std::prev(hi);
        const float f = (s - lo->first) / (hi->first - lo->first);
        return value(lo) + f * (value(hi) - value(lo));
    }
};

Profile BorderOf(const engine::Mesh& m, bool alongZ, float line) {
    Profile p;
    for (const Vec3& v : m.positions) {
        if (std::fabs((alongZ ? v.x : v.z) - line) > 1e-3f) continue;
        const float s = alongZ ? v.z : v.x;
        auto [it, fresh] = p.at.try_emplace(s, v.y, v.y);
        if (!fresh) it->second = {std::max(it->second.first, v.y), std::min(it->second.second, v.y)};
    }
    return p;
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
        EXPECT_LT(c.meshes[k]->TriangleCount(), c.meshes[k - 1]->TriangleCount());
    }
    // 16 x 16 cells, two triangles each, and four skirts of 16 segments.
    EXPECT_EQ(c.meshes[0]->TriangleCount(), 16u * 16u * 2u + 4u * 16u * 2u);
    EXPECT_EQ(c.meshes[4]->TriangleCount(), 2u + 4u * 2u);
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
        bool alongZ;  // the shared border runs along z (x fixed)
        float line;
    } pairs[] = {{chunks[0][0], chunks[0][1], true, 160.f},
                 {chunks[1][0], chunks[1][1], true, 160.f},
                 {chunks[0][0], chunks[1][0], false, 160.f},
                 {chunks[0][1], chunks[1][1], false, 160.f}};
    for (const Pair& p : pairs)
        for (std::size_t la = 0; la < p.a.meshes.size(); ++la)
            for (std::size_t lb = 0; lb < p.b.meshes.size(); ++lb) {
                const Profile pa = BorderOf(*p.a.meshes[la], p.alongZ, p.line);
                const Profile pb = BorderOf(*p.b.meshes[lb], p.alongZ, p.line);
                ASSERT_FALSE(pa.at.empty());
                ASSERT_FALSE(pb.at.empty());
                for (int t = 0; t <= 16; ++t) {
                    const float s = pa.at.begin()->first + float(t) * 10.f;
                    const float topA = pa.Interp(s, true), topB = pb.Interp(s, true);
                    if (la == lb) {
                        EXPECT_FLOAT_EQ(topA, topB) << "same level, point " << t;
                    }
                    // The higher border's skirt reaches down to the lower surface.
                    const float skirtBottom = topA >= topB ? pa.Interp(s, false) : pb.Interp(s, false);
                    EXPECT_LE(skirtBottom, std::min(topA, topB) + 1e-3f)
                        << "levels " << la << "/" << lb << " at point " << t;
                }
            }
}

TEST(TerrainChunk, BorderRiseIsTheWorstHeightAboveAnotherStep) {
    const std::vector<float> border = {0.f, 10.f, 0.f, -4.f, 0.f};
    struct Case {
        int step;
        std::vector<int> others;
        float rise;
    } cases[] = {
        {1, {1}, 0.f},         // against itself
        {1, {1, 2, 4}, 10.f},  // the peak at 1 over the straight lines of steps 2 and 4
        {2, {1}, 4.f},         // step 2 passes over the dip at 3
        {4, {1, 2}, 4.f},      // the straight line from 0 to 4 over the dip
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TerrainChunk::BorderRise(border, c.step, c.others), c.rise) << "step " << c.step;
}
