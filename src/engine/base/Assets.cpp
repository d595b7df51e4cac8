/*
 * Builds paths below the asset root and reads whole files from there, in binary mode so the bytes
 * arrive unchanged.
 */
#include "engine/base/Assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

#ifndef SKYLANCE_DEFAULT_ASSETS
#define SKYLANCE_DEFAULT_ASSETS "data"
#endif

namespace engine {

// A variable that is set but empty counts as unset.
std::string AssetRoot() {
    if (const char* env = std::getenv("SKYLANCE_ASSETS"); env && *env) return env;
    return SKYLANCE_DEFAULT_ASSETS;
}

std::string AssetPath(std::string_view relative) {
    std::string root = AssetRoot();
    if (!root.empty() && root.back() != '/') root += '/';
    return root + std::string(relative);
}

// On failure out stays untouched; an empty file gives an empty string and true.
bool ReadAssetText(std::string_view relative, std::string& out) {
    std::string path = AssetPath(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Assets: cannot read " + path);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace engine
