#pragma once
// A level as authored: play-area values, the baked height grid and one
// weather pack per weather. Read from data/levels/<name>.json and its heights
// file (format in scripts/make-levels.py).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"
#include "flow/Weather.h"

struct WeatherPackData {
    WeatherCondition Weather = WeatherCondition::Sunny;
    float LightMltplyr = 1.f;
    float LightIntensity = 1.f;          // the key light's flight pose
    engine::Vec3 LightRotation{45.f, 0.f, 0.f};
    engine::Color LightColor{1.f, 0.96f, 0.88f, 1.f};
    float BeginPlayerLightIntensity = 1.f;
    engine::Vec3 BeginPlayerLightLocalRot{0.f};
    std::string LensDirtTex;
    float LensDirtIntensity = 1.f;
    float LensDirtRadius = 1.f;
    float BuildingLights = 0.f;
    engine::Color SkyTop{0.16f, 0.36f, 0.72f, 1.f};
    engine::Color SkyHorizon{0.7f, 0.8f, 0.9f, 1.f};
    engine::Color SkyBottom{0.36f, 0.4f, 0.44f, 1.f};
    float SunSize = 0.04f;
    engine::Color Ambient{0.4f, 0.44f, 0.52f, 1.f};
    bool LinearFog = true;
    engine::Color FogColor{0.7f, 0.8f, 0.9f, 1.f};
    engine::Vec2 FogDistance{600.f, 4000.f};
    bool HasSunFlare = false;
    float SunFlareBrightness = 1.f;
    engine::Color SunFlareColor{1.f, 0.95f, 0.8f, 1.f};
    float RainRate = 0.f;  // 0: no rain
    float RainRadius = 60.f;
};

struct TerrainPalette {
    engine::Color sand{0.78f, 0.72f, 0.52f, 1.f};
    engine::Color grass{0.3f, 0.5f, 0.22f, 1.f};
    engine::Color forest{0.18f, 0.34f, 0.16f, 1.f};
    engine::Color rock{0.46f, 0.42f, 0.36f, 1.f};
    engine::Color snow{0.93f, 0.94f, 0.96f, 1.f};
    float snowline = 400.f;
};

struct TownData {
    engine::Vec3 position{0.f};
    int count = 8;
    std::uint32_t seed = 1;
};

struct IslandData {  // scenery only: nothing collides with it
    float x = 0.f, z = 0.f, radius = 100.f, height = 10.f;
};

struct LevelData {
    int LevelNo = 0;
    float TerrainSize = 1000.f;
    float MaxAltitude = 100.f;
    float MinAltitude = 0.f;
    std::string BackgroundMusicClip;
    std::string RadarMap;  // picture of the 5000 x 5000 radar square, north (+z) up, in data/levels
    int TileCells = 64;  // xSize = zSize of each of the four tiles
    std::vector<float> Heights;
    engine::Vec3 MinTerrainPos{0.f};
    engine::Vec3 TotTerrainRealSize{0.f};
    int TotTerrainIndexCnt = 0;
    bool Sea = true;
    TerrainPalette Palette;
    std::vector<TownData> Towns;
    std::vector<IslandData> Islands;
    std::vector<WeatherPackData> WeatherPacks;
};

// The grid's height at a point (bilinear in the cell under it; outside the
// grid the nearest cell's plane is extended); 0 without a grid.
float GridHeight(const LevelData& level, float x, float z);

// Height grid file bytes -> values, columns and rows; false with a reason.
bool DecodeHeights(const std::vector<std::uint8_t>& bytes, std::vector<float>& heights, int& columns, int& rows,
                   std::string& error);
std::vector<std::uint8_t> EncodeHeights(const std::vector<float>& heights, int columns, int rows);

// Parses a level document; heights are read separately (HeightsFile names the file).
// Problems that leave a usable level (a bad weather pack, a missing value) are
// logged and defaulted; false only when the text is not a level at all.
bool ParseLevelJson(std::string_view text, const std::string& source, LevelData& out, std::string& heightsFile,
                    std::string& error);

// Reads data/levels/<name>.json and its heights. Whatever fails is logged and
// defaulted: no file gives a flat, sunny level; a grid of the wrong size gives
// flat ground; a missing weather pack falls back to a sunny one.
LevelData LoadLevel(std::string_view name, std::string_view directory = {});
