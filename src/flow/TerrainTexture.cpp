/*
 * Paints one terrain tile on the CPU, pixel by pixel. Each pixel centre is mapped to a world
 * position, the level's height grid is sampled there and one step to either side for the slope,
 * and the palette colours are laid over each other from sand to snow with soft weights. A later
 * layer covers an earlier one, so the order of the mixes matters. The noise takes world
 * coordinates, so its pattern runs on across tile borders.
 */
#include "flow/TerrainTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flow/LevelManager.h"

using engine::Color;

namespace {
Color Mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}
// Also takes falling edges: Smooth(0, -20, -10) gives t = 0.5 and returns 0.5. Equal edges would
// divide by zero.
float Smooth(float a, float b, float v) {
    float t = std::clamp((v - a) / (b - a), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}
// Cheap hash noise in [0, 1) for the grain of the ground.
float Hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 4294967296.f;
}
float ValueNoise(float x, float y) {
    // Rounds down rather than toward zero, so x = -0.25 falls in cell -1 with fraction 0.75.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy) + (Hash(ix + 1, iy) - Hash(ix, iy)) * fx;
    float b = Hash(ix, iy + 1) + (Hash(ix + 1, iy + 1) - Hash(ix, iy + 1)) * fx;
    return a + (b - a) * fy;
}
}  // namespace

engine::TexturePtr MakeTerrainTexture(const LevelManager& level, const TerrainPalette& p, int row, int column,
                                      int size) {
    auto tex = std::make_shared<engine::Texture>();
    tex->name = "TerrainTile" + std::to_string(row) + "x" + std::to_string(column);
    tex->width = tex->height = size;
    tex->wrap = engine::TextureWrap::Clamp;
    tex->pixels.resize(std::size_t(size) * size * 4);
    const float tileX = level.Data().TotTerrainRealSize.x * 0.5f, tileZ = level.Data().TotTerrainRealSize.z * 0.5f;
    const float x0 = level.Data().MinTerrainPos.x + tileX * column, z0 = level.Data().MinTerrainPos.z + tileZ * row;
    const float step = tileX / size;
    for (int py = 0; py < size; ++py) {
        // The top row of a picture lands at v = 1, the far (+z) edge of the tile.
        const float z = z0 + (1.f - (py + 0.5f) / size) * tileZ;
        for (int px = 0; px < size; ++px) {
            const float x = x0 + (px + 0.5f) / size * tileX;
            const float h = level.GridHeight(x, z);
            const float gx = level.GridHeight(x + step, z) - level.GridHeight(x - step, z);
            const float gz = level.GridHeight(x, z + step) - level.GridHeight(x, z - step);
            const float slope = std::sqrt(gx * gx + gz * gz) / (2.f * step);  // rise over run
            const float n = ValueNoise(x / 40.f, z / 40.f) * 0.6f + ValueNoise(x / 9.f, z / 9.f) * 0.4f;
            Color c = Mix(p.sand, p.grass, Smooth(2.f, 10.f, h + n * 6.f));
            // The weights multiply, so forest needs both a noise patch and enough height.
            c = Mix(c, p.forest, Smooth(0.35f, 0.75f, ValueNoise(x / 160.f + 11.f, z / 160.f)) * Smooth(12.f, 30.f, h));
            c = Mix(c, p.rock, Smooth(0.45f, 0.9f, slope + n * 0.2f));
            // Steep ground sheds its snow: from a slope of 1.4 the rock below stays bare.
            c = Mix(c, p.snow, Smooth(p.snowline - 30.f, p.snowline + 30.f, h + n * 40.f) * (1.f - Smooth(0.9f, 1.4f, slope)));
            if (h < 0.f) c = Mix(c, Color(0.45f, 0.42f, 0.35f), Smooth(0.f, -20.f, h));  // sea floor
            // Runs from 0.9 to 1.1, so bright colours can pass 1 and are clamped before the byte
            // conversion.
            const float shade = 0.9f + 0.2f * n;
            std::uint8_t* o = &tex->pixels[(std::size_t(py) * size + px) * 4];
            o[0] = std::uint8_t(std::clamp(c.r * shade, 0.f, 1.f) * 255.f);
            o[1] = std::uint8_t(std::clamp(c.g * shade, 0.f, 1.f) * 255.f);
            o[2] = std::uint8_t(std::clamp(c.b * shade, 0.f, 1.f) * 255.f);
            o[3] = 255;
        }
    }
    tex->Touch();
    return tex;
}
