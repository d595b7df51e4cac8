/*
 * Names, checks and decodes the stored terrain pictures, one per tile of a level. NeedsFetch and
 * Load apply the same size test, so a file due for fetching is also one that Load turns down.
 */
#include "flow/TerrainPictures.h"

#include <vector>

#include "engine/platform/Storage.h"
#include "services/TarvikDebug.h"

namespace TerrainPictures {

std::string FileName(int levelNo, int tile) {
    // Tiles 0 to 3 become a 2x2 pair of indices: level 5, tile 2 gives Lv5-1x0.dat.
    return "Lv" + std::to_string(levelNo) + "-" + std::to_string(tile / 2) + "x" + std::to_string(tile % 2) + ".dat";
}

bool NeedsFetch(const engine::IStorage& storage, const std::string& name) { return !IsUsable(storage.FileSize(name)); }

engine::TexturePtr Load(const engine::IStorage& storage, int levelNo, int tile) {
    if (levelNo < kFirstLevel || tile < 0 || tile > 3) return nullptr;
    const std::string name = FileName(levelNo, tile);
    if (!IsUsable(storage.FileSize(name))) return nullptr;
    TarvikDebug::Log("Texture Downloaded: " + name);
    std::vector<std::uint8_t> bytes;
    if (!storage.ReadBytes(name, bytes)) {
        TarvikDebug::LogError("Terrain picture " + name + " could not be read");
        return nullptr;
    }
    engine::TexturePtr tex = engine::Textures::LoadFromMemory(bytes.data(), bytes.size(), name, kSize);
    // A placeholder counts as failure too, so the caller gets null instead.
    if (!tex || tex->placeholder || tex->width <= 0) {
        TarvikDebug::LogError("Terrain picture " + name + " is not a picture; the tile keeps its own texture");
        return nullptr;
    }
    // Keeps filtering at the picture's border from blending in the opposite edge.
    tex->wrap = engine::TextureWrap::Clamp;
    return tex;
}

}  // namespace TerrainPictures
