/*
 * Reads a level's JSON description and its binary height grid, and gives the ground height at a
 * position. Missing or mistyped values fall back to defaults field by field, and the JSON names
 * the height file, which is decoded and kept only if its size fits the level's tiles. Problems are
 * logged and answered with flat ground or a default weather pack, so LoadLevel hands back a level
 * rather than an error. GridHeight depends on the point count that LoadLevel sets together with
 * the heights.
 */
#include "flow/LevelData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/Assets.h"
#include "engine/platform/FileOps.h"
#include "services/TarvikDebug.h"
#include "engine/base/JsonDepth.h"

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace {
constexpr char kMagic[4] = {'S', 'K', 'Y', 'H'};
// Four magic bytes, three 32-bit numbers (version, columns, rows) and two floats (lowest and
// highest height): 4 + 12 + 8 = 24, so the samples begin at byte 24.
constexpr std::size_t kHeader = 4 + 4 * 3 + 4 * 2;

template <class T>
T ReadLE(const std::uint8_t* p) {
    T v;
    // Copied rather than read through a cast pointer, which would need an aligned address. The
    // caller has to make sure that enough bytes follow p.
    std::memcpy(&v, p, sizeof v);  // the files are little-endian, like every machine we build for
    return v;
}

// The type is tested before the conversion because get would throw on a wrong one. A number
// written as a string, like "5", gives the fallback.
float Num(const json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// All or nothing: [1, "2", 3] gives the whole fallback, not a mix. Elements after the third are
// ignored.
Vec3 V3(const json& j, const char* key, Vec3 fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
    for (int i = 0; i < 3; ++i)
        if (!(*it)[i].is_number()) return fallback;
    return Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
}

Color Col(const json& j, const char* key, Color fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
    // Tests every element, so a non-number in any place rejects the colour. Three numbers give an
    // opaque colour, since alpha is then 1.
    for (auto& v : *it)
        if (!v.is_number()) return fallback;
    float a = it->size() > 3 ? (*it)[3].get<float>() : 1.f;
    return Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), a);
}

std::string Str(const json& j, const char* key, std::string fallback = {}) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Weather is the one field a pack must have; the others keep a default. On false the caller
// discards the pack and logs the error.
bool ParsePack(const json& j, WeatherPackData& p, std::string& error) {
    if (!j.is_object()) {
        error = "a weather pack is not an object";
        return false;
    }
    std::optional<WeatherCondition> w;
    if (auto it = j.find("Weather"); it != j.end()) {
        // A name and a whole number are both accepted; the number is turned into text first, so
        // one parser decides what is known.
        if (it->is_string()) w = ParseWeatherCondition(it->get<std::string>());
        else if (it->is_number_integer()) w = ParseWeatherCondition(std::to_string(it->get<int>()));
    }
    if (!w) {
        error = "a weather pack names no known Weather";
        return false;
    }
    p.Weather = *w;
    p.LightMltplyr = Num(j, "LightMltplyr", 1.f);
    // Keys missing inside these nested objects keep the value the pack was constructed with,
    // whereas the plain fields around them take the defaults written here.
    if (auto it = j.find("PlayerLight"); it != j.end() && it->is_object()) {
        p.LightIntensity = Num(*it, "intensity", p.LightIntensity);
        p.LightRotation = V3(*it, "rotation", p.LightRotation);
        p.LightColor = Col(*it, "color", p.LightColor);
    }
    p.BeginPlayerLightIntensity = Num(j, "BeginPlayerLightIntensity", 1.f);
    p.BeginPlayerLightLocalRot = V3(j, "BeginPlayerLightLocalRot", Vec3(0.f));
    p.LensDirtTex = Str(j, "LensDirtTex");
    p.LensDirtIntensity = Num(j, "LensDirtIntensity", 1.f);
    p.LensDirtRadius = Num(j, "LensDirtRadius", 1.f);
    p.BuildingLights = Num(j, "BuildingLights", 0.f);
    if (auto it = j.find("skyMain"); it != j.end() && it->is_object()) {
        p.SkyTop = Col(*it, "top", p.SkyTop);
        p.SkyHorizon = Col(*it, "horizon", p.SkyHorizon);
        p.SkyBottom = Col(*it, "bottom", p.SkyBottom);
        p.SunSize = Num(*it, "sunSize", p.SunSize);
    }
    p.Ambient = Col(j, "ambient", p.Ambient);
    // A missing fogMode means linear; any other word switches linear fog off.
    p.LinearFog = Str(j, "fogMode", "linear") == "linear";
    p.FogColor = Col(j, "FogColor", p.FogColor);
    // Needs exactly two numbers; a list of three is ignored and the pack's own distances stay.
    if (auto it = j.find("FogDistance"); it != j.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
                                         (*it)[1].is_number())
        p.FogDistance = Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
    if (auto it = j.find("SunFlare"); it != j.end() && it->is_object()) {
        // The presence of the object decides, so an empty SunFlare still turns the flare on, with
        // brightness 1.
        p.HasSunFlare = true;
        p.SunFlareBrightness = Num(*it, "brightness", 1.f);
        p.SunFlareColor = Col(*it, "color", p.SunFlareColor);
    }
    if (auto it = j.find("Rain"); it != j.end() && it->is_object()) {
        p.RainRate = Num(*it, "rate", 0.f);
        p.RainRadius = Num(*it, "radius", 60.f);
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& out) { return engine::fileops::ReadAll(path, out); }
}  // namespace

float GridHeight(const LevelData& d, float x, float z) {
    const int N = d.TotTerrainIndexCnt;
    // Interpolation needs two points along each axis. This also covers a level without a grid,
    // whose count is 0, and protects the division below.
    if (N < 2) return 0.f;
    const int rows = static_cast<int>(d.Heights.size() / static_cast<std::size_t>(N));
    if (rows < 2 || !(d.TotTerrainRealSize.x > 0.f) || !(d.TotTerrainRealSize.z > 0.f)) return 0.f;
    // Grid points stand size / N apart: with 128 points over 1000 units, an offset of 500 gives
    // 64. The last point, N - 1, lies one step short of the far edge.
    const float fx = (x - d.MinTerrainPos.x) / d.TotTerrainRealSize.x * N;
    const float fz = (z - d.MinTerrainPos.z) / d.TotTerrainRealSize.z * N;
    // Converting NaN or an infinity to int is undefined, so such positions end here.
    if (!std::isfinite(fx) || !std::isfinite(fz)) return 0.f;
    // Clamped while still a float, so a huge position cannot overflow the int, and to N - 2 so
    // that the neighbour at a + 1 exists.
    const int a = static_cast<int>(std::clamp(std::floor(fx), 0.f, float(N - 2)));
    const int b = static_cast<int>(std::clamp(std::floor(fz), 0.f, float(rows - 2)));
    const std::size_t i = std::size_t(a) + std::size_t(b) * N;
    // Corners in the order: this point, next row, next row and column, next column. The formula
    // below relies on that order.
    const float h1 = d.Heights[i], h2 = d.Heights[i + N], h3 = d.Heights[i + N + 1], h4 = d.Heights[i + 1];
    // Not clamped: outside the grid the border cell's surface is continued, so fx = -0.5 uses cell
    // 0 with u = -0.5.
    const float u = fx - a, v = fz - b;
    // Bilinear blend. With h1 10, h2 30, h3 60, h4 20 and u = v = 0.5 it gives 10 + 5 + 10 + 0.25
    // * 20 = 30, the mean of the corners.
    return h1 + u * (h4 - h1) + v * (h2 - h1) + u * v * (h1 + h3 - h2 - h4);
}

bool DecodeHeights(const std::vector<std::uint8_t>& bytes, std::vector<float>& heights, int& columns, int& rows,
                   std::string& error) {
    // Cleared before the checks, so a refused file leaves no heights and zero counts behind.
    heights.clear();
    columns = rows = 0;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a height grid (no SKYH header)";
        return false;
    }
    std::uint32_t version = ReadLE<std::uint32_t>(&bytes[4]);
    std::uint32_t cols = ReadLE<std::uint32_t>(&bytes[8]);
    std::uint32_t rws = ReadLE<std::uint32_t>(&bytes[12]);
    float lo = ReadLE<float>(&bytes[16]), hi = ReadLE<float>(&bytes[20]);
    if (version != 1) {
        error = "height grid version " + std::to_string(version) + " is not 1";
        return false;
    }
    // Checked before the product is formed, which bounds a grid to 4096 * 4096 samples.
    if (cols < 2 || rws < 2 || cols > 4096 || rws > 4096) {
        error = "height grid of " + std::to_string(cols) + " x " + std::to_string(rws) + " points";
        return false;
    }
    std::size_t n = std::size_t(cols) * rws;
    // The size must match exactly, so trailing bytes are refused too: a 2 x 2 grid takes 24 + 8 =
    // 32 bytes.
    if (bytes.size() != kHeader + n * 2) {
        error = "height grid holds " + std::to_string((bytes.size() - kHeader) / 2) + " samples, expected " +
                std::to_string(n);
        return false;
    }
    // Written as a negation so that NaN fails as well. Equal bounds pass and describe a flat grid.
    if (!(hi >= lo)) {
        error = "height grid range is not a range";
        return false;
    }
    heights.resize(n);
    // Samples 0 to 65535 span lo to hi: with 0 and 655.35 a step is 0.01, and sample 100 becomes
    // 1.0.
    const float scale = (hi - lo) / 65535.f;
    for (std::size_t i = 0; i < n; ++i) heights[i] = lo + scale * ReadLE<std::uint16_t>(&bytes[kHeader + i * 2]);
    columns = int(cols);
    rows = int(rws);
    return true;
}

// The inverse of DecodeHeights, exact to about half a step. The caller must pass columns * rows
// heights; the product is not tested here, and DecodeHeights refuses a file where it differs.
std::vector<std::uint8_t> EncodeHeights(const std::vector<float>& heights, int columns, int rows) {
    float lo = 0.f, hi = 0.f;
    if (!heights.empty()) {
        // Starting from a real height and not from 0 keeps the full 16-bit range for ground that
        // lies wholly above or below zero.
        lo = hi = heights[0];
        for (float h : heights) lo = std::min(lo, h), hi = std::max(hi, h);
    }
    // For a flat grid the 1 avoids dividing by zero. Every sample is then 0, and decoding gives lo
    // again.
    float span = hi > lo ? hi - lo : 1.f;
    std::vector<std::uint8_t> out(kHeader + heights.size() * 2);
    auto put = [&](std::size_t at, const void* p, std::size_t n) { std::memcpy(&out[at], p, n); };
    std::uint32_t head[3] = {1u, std::uint32_t(columns), std::uint32_t(rows)};
    put(0, kMagic, 4);
    put(4, head, 12);
    put(16, &lo, 4);
    put(20, &hi, 4);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // The added half makes the cut to an integer round to the nearest step. The highest point
        // comes to 65535.5, which the clamp brings back to 65535.
        float q = (heights[i] - lo) / span * 65535.f + 0.5f;
        std::uint16_t v = static_cast<std::uint16_t>(std::clamp(q, 0.f, 65535.f));
        put(kHeader + i * 2, &v, 2);
    }
    return out;
}

// Fails only if the text is not a JSON object. Towns, islands and packs are appended, so out
// should be a fresh level. The height file is just named here; LoadLevel reads it.
bool ParseLevelJson(std::string_view text, const std::string& source, LevelData& out, std::string& heightsFile,
                    std::string& error) {
    json j = engine::ParseOutsideJson<json>(text);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    out.LevelNo = static_cast<int>(Num(j, "LevelNo", 0.f));
    out.TerrainSize = Num(j, "TerrainSize", 1000.f);
    out.MaxAltitude = Num(j, "MaxAltitude", 100.f);
    out.MinAltitude = Num(j, "MinAltitude", 0.f);
    out.BackgroundMusicClip = Str(j, "BackgroundMusicClip");
    out.RadarMap = Str(j, "RadarMap");
    // Read as a float and cut to an integer, then raised to at least 1. LoadLevel derives the
    // required grid size from it.
    out.TileCells = std::max(1, static_cast<int>(Num(j, "TileCells", 64.f)));
    out.MinTerrainPos = V3(j, "MinTerrainPos", Vec3(0.f));
    out.TotTerrainRealSize = V3(j, "TotTerrainRealSize", Vec3(0.f));
    if (auto it = j.find("Sea"); it != j.end() && it->is_boolean()) out.Sea = it->get<bool>();
    heightsFile = Str(j, "HeightsFile");
    if (auto it = j.find("Palette"); it != j.end() && it->is_object()) {
        TerrainPalette& p = out.Palette;
        p.sand = Col(*it, "sand", p.sand);
        p.grass = Col(*it, "grass", p.grass);
        p.forest = Col(*it, "forest", p.forest);
        p.rock = Col(*it, "rock", p.rock);
        p.snow = Col(*it, "snow", p.snow);
        p.snowline = Num(*it, "snowline", p.snowline);
    }
    if (auto it = j.find("Towns"); it != j.end() && it->is_array())
        for (const json& t : *it) {
            if (!t.is_object()) continue;
            TownData town;
            town.position = V3(t, "position", Vec3(0.f));
            // A count of 100 becomes 64, a negative one 0, and a missing one 8.
            town.count = std::clamp(static_cast<int>(Num(t, "count", 8.f)), 0, 64);
            town.seed = static_cast<std::uint32_t>(Num(t, "seed", 1.f));
            out.Towns.push_back(town);
        }
    // An entry that is not exactly four numbers is left out without a message, while a bad weather
    // pack below is logged.
    if (auto it = j.find("Islands"); it != j.end() && it->is_array())
        for (const json& t : *it)
            if (t.is_array() && t.size() == 4 && t[0].is_number() && t[1].is_number() && t[2].is_number() &&
                t[3].is_number())
                out.Islands.push_back({t[0].get<float>(), t[1].get<float>(), t[2].get<float>(), t[3].get<float>()});
    if (auto it = j.find("WeatherPacks"); it != j.end() && it->is_array()) {
        for (const json& pj : *it) {
            WeatherPackData pack;
            std::string why;
            if (ParsePack(pj, pack, why)) out.WeatherPacks.push_back(pack);
            else TarvikDebug::LogWarning("Level " + source + ": " + why + ", skipped");
        }
    } else {
        TarvikDebug::LogWarning("Level " + source + ": no WeatherPacks list");
    }
    return true;
}

LevelData LoadLevel(std::string_view name, std::string_view directory) {
    LevelData level;
    const std::string dir = directory.empty() ? engine::AssetPath("levels") : std::string(directory);
    const std::string src(name);
    std::string text, error, heightsFile;
    // The name is joined into a path below, so it has to be a bare file name; anything with a
    // slash or ".." is refused before a file is opened.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        TarvikDebug::LogError("Level '" + src + "': not a level name, using flat ground and sunny weather");
    } else if (!ReadFile(dir + "/" + src + ".json", text)) {
        TarvikDebug::LogError("Level '" + src + "': no file " + src + ".json, using flat ground and sunny weather");
    } else if (!ParseLevelJson(text, src, level, heightsFile, error)) {
        TarvikDebug::LogError("Level '" + src + "': " + error + ", using flat ground and sunny weather");
        level = LevelData{};
    }
    // A level that names no grid is flat ground without any message.
    if (!heightsFile.empty()) {
        std::string bytesText;
        if (heightsFile.find('/') != std::string::npos || heightsFile.find("..") != std::string::npos ||
            !ReadFile(dir + "/" + heightsFile, bytesText)) {
            TarvikDebug::LogError("Level '" + src + "': height grid " + heightsFile + " not readable, flat ground");
        } else {
            std::vector<std::uint8_t> bytes(bytesText.begin(), bytesText.end());
            int cols = 0, rows = 0;
            // Two points per cell of a tile: the default 64 cells require a grid of 128 x 128
            // points.
            const int expected = 2 * level.TileCells;
            if (!DecodeHeights(bytes, level.Heights, cols, rows, error)) {
                TarvikDebug::LogError("Level '" + src + "': " + error + ", flat ground");
            } else if (cols != expected || rows != expected) {
                TarvikDebug::LogError("Level '" + src + "': height grid of " + std::to_string(cols) + " x " +
                                      std::to_string(rows) + " points, tiles of " + std::to_string(level.TileCells) +
                                      " cells need " + std::to_string(expected) + " x " + std::to_string(expected) +
                                      ", flat ground");
                // This grid decoded well, so its heights are filled in and have to be removed by
                // hand; emptiness is what the step below tests.
                level.Heights.clear();
            } else {
                level.TotTerrainIndexCnt = cols;
            }
        }
    }
    // Keeps count and heights in step: a count left without heights would send GridHeight past the
    // end of an empty list.
    if (level.Heights.empty()) level.TotTerrainIndexCnt = 0;
    bool hasSunny = false;
    for (auto& p : level.WeatherPacks) hasSunny = hasSunny || p.Weather == WeatherCondition::Sunny;
    if (!hasSunny) {
        // Logged only if a text was read; the messages for a level that could not be opened
        // already mention the sunny weather.
        if (!text.empty()) TarvikDebug::LogWarning("Level '" + src + "': no Sunny weather pack, using a default one");
        // Guarantees at least one pack in the returned level, even when the list was missing or
        // all its packs were skipped.
        level.WeatherPacks.push_back(WeatherPackData{});
    }
    return level;
}
