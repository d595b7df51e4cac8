#pragma once
// High-resolution pictures for the four terrain tiles of levels 2 and up,
// fetched by the game manager into the persistent-data folder as
// "Lv{level}-{row}x{column}.dat" (JPEG bytes). A file counts as complete from
// kMinBytes on: the same threshold decides whether it is used and whether it
// must be fetched (again), so a file is never both ignored and left alone.
#include <cstdint>
#include <string>

#include "engine/render/Texture.h"

namespace engine {
class IStorage;
}

namespace TerrainPictures {
constexpr std::int64_t kMinBytes = 512000;
constexpr int kSize = 2048;
// Pictures are looked for only from this level on.
constexpr int kFirstLevel = 2;

// Tile k = 0..3 is row k / 2 (along z) and column k % 2 (along x).
std::string FileName(int levelNo, int tile);
// A file of this size (-1: missing) is complete enough to use.
inline bool IsUsable(std::int64_t size) { return size >= kMinBytes; }
// The fetcher's question, with the same threshold.
bool NeedsFetch(const engine::IStorage& storage, const std::string& name);
// The tile's picture as a clamped texture of at most kSize, or null when the
// file is missing, short or does not decode (logged; the tile keeps its own).
engine::TexturePtr Load(const engine::IStorage& storage, int levelNo, int tile);
}  // namespace TerrainPictures
