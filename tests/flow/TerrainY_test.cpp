// Ground height from the baked grid: bilinear inside, the nearest cell's
// plane extended outside, 0 outside Strike or without a usable grid.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "flow/LevelManager.h"
#include "support/SceneFixture.h"

using engine::Vec3;

namespace {
class TerrainY : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        LevelManager::InStrike = [this] { return strike; };
        engine::GameObject* go = engine::GameObject::Create("Level");
        go->SetActive(false);  // no level file: the grid is set by hand
        lm = go->AddComponent<LevelManager>();
        // 3 x 3 points, 10 units apart, from (100, 0, 200):
        //   row 0 (z = 200): 0  10  20
        //   row 1 (z = 210): 4  14  30
        //   row 2 (z = 220): 8  18  40
        lm->Data().Heights = {0, 10, 20, 4, 14, 30, 8, 18, 40};
        lm->Data().TotTerrainIndexCnt = 3;
        lm->Data().MinTerrainPos = Vec3(100, 0, 200);
        lm->Data().TotTerrainRealSize = Vec3(30, 0, 30);
    }
    void TearDown() override {
        LevelManager::InStrike = nullptr;
        SceneFixture::TearDown();
    }
    bool strike = true;
    LevelManager* lm = nullptr;
};
}  // namespace

TEST_F(TerrainY, GridPointsCellsAndBeyondTheGrid) {
    struct Case {
        const char* what;
        float x, z, expected;
    } cases[] = {
        {"first grid point", 100, 200, 0},
        {"next column", 110, 200, 10},
        {"next row", 100, 210, 4},
        {"inner corner", 110, 210, 14},
        {"last grid point", 120, 220, 40},
        {"centre of the first cell", 105, 205, 7},          // (0 + 10 + 4 + 14) / 4
        {"centre of the last cell", 115, 215, 25.5f},       // (14 + 30 + 18 + 40) / 4
        {"edge between two points", 105, 200, 5},
        {"edge along z", 100, 215, 6},
        {"a quarter into the cell", 102.5f, 207.5f, 0 + 0.25f * 10 + 0.75f * 4 + 0.25f * 0.75f * (0 + 14 - 4 - 10)},
        // The last cell (points 14, 30, 18, 40) extended: u = v = 1.5 from (110, 210).
        {"beyond the far corner", 125, 225, 14 + 1.5f * 16 + 1.5f * 4 + 2.25f * 6},
        // The first cell extended backwards: u = v = -0.5.
        {"before the near corner", 95, 195, -0.5f * 10 - 0.5f * 4},
        // Cell (1, 0) with points 10, 20 / 14, 30, extended to u = 5 along its first row.
        {"far beyond along x only", 160, 200, 10 + 5.f * 10},
    };
    for (const Case& c : cases) EXPECT_NEAR(lm->TerrainY(Vec3(c.x, 999, c.z)), c.expected, 1e-4f) << c.what;
}

TEST_F(TerrainY, ZeroOutsideStrikeAndWithoutAUsableGrid) {
    EXPECT_NE(lm->TerrainY(Vec3(115, 0, 215)), 0.f);
    strike = false;
    EXPECT_EQ(lm->TerrainY(Vec3(115, 0, 215)), 0.f) << "outside Strike (also the opening cinematic)";
    EXPECT_NE(lm->GridHeight(115, 215), 0.f) << "the grid itself is still there";
    strike = true;

    struct Grid {
        const char* what;
        std::vector<float> heights;
        int n;
    } grids[] = {
        {"empty", {}, 0},
        {"one point per row", {1, 2, 3}, 1},
        {"a single row", {1, 2, 3}, 3},
        {"short of two rows", {1, 2, 3, 4, 5}, 3},
    };
    for (const Grid& g : grids) {
        lm->Data().Heights = g.heights;
        lm->Data().TotTerrainIndexCnt = g.n;
        EXPECT_EQ(lm->TerrainY(Vec3(105, 0, 205)), 0.f) << g.what;
        EXPECT_EQ(lm->TerrainY(Vec3(1e6f, 0, -1e6f)), 0.f) << g.what;
    }
    lm->Data().Heights = {0, 10, 20, 4, 14, 30, 8, 18, 40};
    lm->Data().TotTerrainIndexCnt = 3;
    EXPECT_EQ(lm->TerrainY(Vec3(NAN, 0, 205)), 0.f);
}

TEST_F(TerrainY, NonSquareGridUsesItsOwnRowCount) {
    // 3 points per row, 2 rows: the row index stays within 0..0 and never
    // reads past the array, also for points far along z.
    lm->Data().Heights = {0, 10, 20, 4, 14, 30};
    EXPECT_NEAR(lm->TerrainY(Vec3(105, 0, 205)), 7.f, 1e-4f);
    EXPECT_NEAR(lm->TerrainY(Vec3(115, 0, 230)), 10 + 0.5f * 10 + 3.f * 4 + 1.5f * 6, 1e-4f);  // u = 0.5, v = 3
}

TEST(BiLinearIntrpl, CornersInTheOrderOriginXThenZThenBoth) {
    // (0,0) = 1, (1,0) = 2, (0,1) = 3, (1,1) = 10
    EXPECT_FLOAT_EQ(LevelManager::BiLinearIntrpl(1, 2, 3, 10, 0, 0), 1);
    EXPECT_FLOAT_EQ(LevelManager::BiLinearIntrpl(1, 2, 3, 10, 1, 0), 2);
    EXPECT_FLOAT_EQ(LevelManager::BiLinearIntrpl(1, 2, 3, 10, 0, 1), 3);
    EXPECT_FLOAT_EQ(LevelManager::BiLinearIntrpl(1, 2, 3, 10, 1, 1), 10);
    EXPECT_FLOAT_EQ(LevelManager::BiLinearIntrpl(1, 2, 3, 10, 0.5f, 0.5f), 4);
}
