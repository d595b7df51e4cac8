/*
 * Keeps files as strings in one sorted map keyed by the full relative name, so nothing touches the
 * disk. Writes of either kind pass through WriteText, which checks the name; reads, sizes and
 * deletions look the name up exactly as given. Folders exist only as prefixes of names, worked out
 * when listing.
 */
#include "engine/platform/MemoryStorage.h"

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"

namespace engine {

bool MemoryStorage::Save() {
    // Every call counts, even when nothing had changed.
    ++saves_;
    dirty_ = false;
    return true;
}

bool MemoryStorage::FileExists(std::string_view name) const {
    return files_.find(name) != files_.end();
}

// -1 means no such file, which keeps it apart from an empty one of size 0.
std::int64_t MemoryStorage::FileSize(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? -1 : std::int64_t(it->second.size());
}

bool MemoryStorage::ReadText(std::string_view name, std::string& out) const {
    auto it = files_.find(name);
    if (it == files_.end()) return false;
    out = it->second;
    return true;
}

bool MemoryStorage::ReadBytes(std::string_view name, std::vector<std::uint8_t>& out) const {
    auto it = files_.find(name);
    if (it == files_.end()) return false;
    out.assign(it->second.begin(), it->second.end());
    return true;
}

bool MemoryStorage::WriteText(std::string_view name, std::string_view text) {
    if (!fileops::IsSafeRelativeName(name)) {
        Log::Error("Storage: refused file name \"" + std::string(name) + "\"");
        return false;
    }
    files_[std::string(name)] = std::string(text);
    return true;
}

bool MemoryStorage::WriteBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    // The view carries its length, so zero bytes inside the data are kept.
    return WriteText(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool MemoryStorage::DeleteFile(std::string_view name) {
    auto it = files_.find(name);
    if (it == files_.end()) return false;
    files_.erase(it);
    return true;
}

// Gives direct children only, without the prefix: of "a/x" and "a/b/y", dir "a" yields just "x".
std::vector<std::string> MemoryStorage::ListFiles(std::string_view dir) const {
    std::string prefix = dir.empty() ? std::string() : std::string(dir) + "/";
    std::vector<std::string> names;
    for (const auto& [name, data] : files_) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
}

}  // namespace engine
