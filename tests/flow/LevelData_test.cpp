// Level files: every shipped level loads cleanly with values that fly, and
// bad files give a clear log line and a usable default.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/scene/GameObject.h"
#include "flow/LevelData.h"
#include "flow/LevelManager.h"
#include "support/SceneFixture.h"

namespace {
// Gives each case a scratch folder for level files it writes itself. The shipped levels are loaded
// without a folder argument and do not touch it.
class Levels : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The process id keeps test processes running at the same time from writing into or
        // deleting each other's folder.
        dir = std::filesystem::temp_directory_path() / ("skylance-levels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        SceneFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a case loads it. Binary mode keeps line ends as given.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& b) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::filesystem::path dir;
};

// Returns a pointer into the level's own list, or null when the weather is missing. It is valid
// only while that level lives and its list is unchanged.
const WeatherPackData* Pack(const LevelData& l, WeatherCondition w) {
    for (const auto& p : l.WeatherPacks)
        if (p.Weather == w) return &p;
    return nullptr;
}
}  // namespace

TEST_F(Levels, EveryShippedLevelLoadsWithAPlayableArea) {
    for (int n = 1; n <= 7; ++n) {
        // Emptied for each level, so a message is blamed on the level that caused it.
        problems.clear();
        const std::string name = "Level" + std::to_string(n);
        LevelData l = LoadLevel(name);
        EXPECT_TRUE(problems.empty()) << name << ": " << (problems.empty() ? "" : problems[0]);
        EXPECT_EQ(l.LevelNo, n);
        EXPECT_FLOAT_EQ(l.TerrainSize, 2500.f) << name;
        EXPECT_GE(l.MaxAltitude, 700.f);
        EXPECT_LE(l.MaxAltitude, 900.f);
        EXPECT_EQ(l.WeatherPacks.size(), 3u) << name;
        for (WeatherCondition w : {WeatherCondition::Sunny, WeatherCondition::Rain, WeatherCondition::Night})
            EXPECT_NE(Pack(l, w), nullptr) << name << " " << WeatherConditionName(w);
        EXPECT_GT(Pack(l, WeatherCondition::Night)->BuildingLights, 0.7f) << "aircraft lights on at night";
        EXPECT_LT(Pack(l, WeatherCondition::Sunny)->BuildingLights, 0.7f);
        EXPECT_FALSE(l.BackgroundMusicClip.empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(SKYLANCE_SOURCE_DIR) + "/data/levels/" + l.RadarMap)) << name;
        if (n == 7) {
            EXPECT_TRUE(l.Heights.empty()) << "the sea level is flat water at height 0";
            continue;
        }
        // The grid covers two tiles a side. The tile is 2500 wide, which gives a ground 5000 wide
        // running from -2500 to 2500, as the next checks confirm.
        ASSERT_EQ(l.TotTerrainIndexCnt, 2 * l.TileCells) << name;
        ASSERT_EQ(l.Heights.size(), std::size_t(l.TotTerrainIndexCnt) * l.TotTerrainIndexCnt);
        EXPECT_FLOAT_EQ(l.MinTerrainPos.x, -2500.f);
        EXPECT_FLOAT_EQ(l.TotTerrainRealSize.z, 5000.f);
        // Teams start on the radius-2000 circle at MinAltitude: well clear of the ground.
        engine::GameObject* go = engine::GameObject::Create("L");
        // Put to sleep before the manager is added, as only its height lookup is wanted here.
        go->SetActive(false);
        auto* lm = go->AddComponent<LevelManager>();
        // The grid, its side length, its corner and its real size are handed over together, since
        // a world position can be turned into a grid cell only with all of them.
        lm->Data().Heights = l.Heights;
        lm->Data().TotTerrainIndexCnt = l.TotTerrainIndexCnt;
        lm->Data().MinTerrainPos = l.MinTerrainPos;
        lm->Data().TotTerrainRealSize = l.TotTerrainRealSize;
        float highest = -1e9f;
        // Samples every second degree on the start circle and 150 units to either side of it, 540
        // points in all. The factor 0.0174533 turns degrees into radians.
        for (int a = 0; a < 360; a += 2) {
            for (float r : {1850.f, 2000.f, 2150.f}) {
                float h = lm->GridHeight(r * std::cos(a * 0.0174533f), r * std::sin(a * 0.0174533f));
                highest = std::max(highest, h);
            }
        }
        // The highest sample must stay more than 80 units below the starting altitude.
        EXPECT_LT(highest + 80.f, l.MinAltitude) << name;
        // The middle of the map may rise higher than the start ring, but must leave over 100 units
        // below the ceiling.
        EXPECT_LT(lm->GridHeight(0, 0) + 100.f, l.MaxAltitude) << name;
        // Hills and valleys, not a flat plate.
        float top = *std::max_element(l.Heights.begin(), l.Heights.end());
        float bottom = *std::min_element(l.Heights.begin(), l.Heights.end());
        EXPECT_GT(top - bottom, 120.f) << name;
        // Water lies at height 0, so a grid point below that is what makes a coast.
        EXPECT_LT(bottom, 0.f) << name << " has a coast";
    }
}

TEST_F(Levels, HeightGridRoundTripsAndRefusesBadBytes) {
    std::vector<float> h = {-12.5f, 0.f, 3.25f, 400.f, 17.f, -3.f};
    std::vector<std::uint8_t> bytes = EncodeHeights(h, 3, 2);
    std::vector<float> back;
    int cols = 0, rows = 0;
    std::string error;
    ASSERT_TRUE(DecodeHeights(bytes, back, cols, rows, error)) << error;
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 2);
    // Heights are stored in 65535 steps between the lowest and the highest value. Here the span is
    // 400 + 12.5 = 412.5, so one step is about 0.0063 and the error may not exceed it.
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(back[i], h[i], 412.5f / 65535.f);

    // One byte short of 3 x 2 = 6 samples. The message must name the expected count so that a
    // cut-off file can be recognised from the log.
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(DecodeHeights(truncated, back, cols, rows, error));
    EXPECT_NE(error.find("expected 6"), std::string::npos) << error;
    std::vector<std::uint8_t> magic = bytes;
    magic[0] = 'X';
    EXPECT_FALSE(DecodeHeights(magic, back, cols, rows, error));
    EXPECT_FALSE(DecodeHeights({}, back, cols, rows, error));
    // After a refusal the output holds no heights, not those of the earlier successful decode.
    EXPECT_TRUE(back.empty());
}

TEST_F(Levels, BadFilesFallBackToFlatAndSunny) {
    Write("Broken.json", "{ not json");
    LevelData broken = LoadLevel("Broken", dir.string());
    EXPECT_TRUE(Reported({"Broken"}));
    EXPECT_TRUE(broken.Heights.empty());
    // The default level has exactly one weather pack, Sunny, so code that picks a weather finds at
    // least one.
    ASSERT_EQ(broken.WeatherPacks.size(), 1u);
    EXPECT_EQ(broken.WeatherPacks[0].Weather, WeatherCondition::Sunny);

    problems.clear();
    LevelData missing = LoadLevel("NoSuchLevel", dir.string());
    EXPECT_TRUE(Reported({"NoSuchLevel"}));
    EXPECT_EQ(missing.WeatherPacks.size(), 1u);

    problems.clear();
    // A name that climbs out of the folder is refused as a name, with a message of its own rather
    // than the one for a missing file.
    LoadLevel("../Level1", dir.string());
    EXPECT_TRUE(Reported({"not a level name"}));
}

TEST_F(Levels, WrongGridSizeGivesFlatGround) {
    // The height file is valid in itself, 10 x 10 samples. Only the comparison with the level's
    // TileCells of 8, which asks for 16 x 16, can reject it.
    WriteBytes("Odd.heights", EncodeHeights(std::vector<float>(10 * 10, 5.f), 10, 10));
    Write("Odd.json", R"({ "LevelNo": 3, "TileCells": 8, "HeightsFile": "Odd.heights",
        "WeatherPacks": [ { "Weather": "Sunny" } ] })");
    LevelData l = LoadLevel("Odd", dir.string());
    EXPECT_TRUE(l.Heights.empty());
    // The side length goes back to 0 along with the heights, so the two still agree and no lookup
    // would index an empty grid.
    EXPECT_EQ(l.TotTerrainIndexCnt, 0);
    EXPECT_TRUE(Reported({"Odd", "10 x 10", "16 x 16", "flat ground"}));
}

TEST_F(Levels, BadWeatherPacksAreSkippedAndSunnyIsAlwaysThere) {
    // Of the four entries, the unknown weather and the plain string are dropped. Night stays
    // although two of its values have the wrong type, and the number 1 is accepted as Rain. With
    // the added Sunny that makes three packs.
    Write("Weathers.json", R"({ "LevelNo": 2, "WeatherPacks": [
        { "Weather": "Fog" },
        "not an object",
        { "Weather": "Night", "FogDistance": "far", "BuildingLights": 1,
          "PlayerLight": { "intensity": "bright", "rotation": [10, 20, 30] } },
        { "Weather": 1, "FogDistance": [100, 900], "Rain": { "rate": 500 } } ] })");
    LevelData l = LoadLevel("Weathers", dir.string());
    EXPECT_TRUE(Reported({"Weathers", "Weather"}));
    ASSERT_EQ(l.WeatherPacks.size(), 3u) << "Night, Rain and a default Sunny";
    const WeatherPackData* night = Pack(l, WeatherCondition::Night);
    ASSERT_NE(night, nullptr);
    EXPECT_FLOAT_EQ(night->FogDistance.y, WeatherPackData{}.FogDistance.y) << "bad value defaulted";
    EXPECT_FLOAT_EQ(night->LightIntensity, 1.f);
    // The rotation stands beside the unreadable intensity in the same object and is still read: a
    // bad value costs only itself.
    EXPECT_FLOAT_EQ(night->LightRotation.z, 30.f);
    const WeatherPackData* rain = Pack(l, WeatherCondition::Rain);
    ASSERT_NE(rain, nullptr);
    EXPECT_FLOAT_EQ(rain->FogDistance.x, 100.f);
    EXPECT_FLOAT_EQ(rain->RainRate, 500.f);
    EXPECT_TRUE(Reported({"no Sunny weather pack"}));
}
