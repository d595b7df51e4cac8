#pragma once
// Where the game's own data (database, dictionaries, prefabs, shaders, ...) is
// read from: $SKYLANCE_ASSETS when set, else the data/ folder of the source
// tree the binary was built from.
#include <string>
#include <string_view>

namespace engine {
std::string AssetRoot();
std::string AssetPath(std::string_view relative);
// Reads a whole asset file; false (and a log line naming the file) when missing.
bool ReadAssetText(std::string_view relative, std::string& out);
}  // namespace engine
