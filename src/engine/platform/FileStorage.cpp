/*
 * Keeps preferences in memory, backed by one JSON file with an earlier copy beside it, and serves
 * named files under the same data folder. Loading clears orphaned temporary files, tries the main
 * file, and otherwise rebuilds the preferences from the copy and what can be salvaged. The text
 * last known to be whole is held in lastGood_, which loading sets and the next save writes out as
 * the copy before it replaces the main file. The named-file calls first pass their name through
 * one check, which turns a refused name into an empty path.
 */
#include "engine/platform/FileStorage.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"

namespace engine {

// A variable that is unset, empty or not an absolute path is passed over. The last resort is
// relative to the working directory.
std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/skylance";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/skylance";
    return "skylance-data";
}

namespace {
// "data//" becomes "data", "/" stays as it is, and an empty name becomes ".", so that a "/" and a
// file name can be appended.
std::string CleanFolder(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir.empty() ? std::string(1, '.') : dir;
}
}  // namespace

FileStorage::FileStorage(std::string dataDir) : dir_(CleanFolder(std::move(dataDir))) {
    if (!fileops::MakeDirs(dir_)) {
        Log::Error("Storage: cannot create the data folder " + dir_ +
                   "; preferences stay in memory");
    }
    Load();
}

// A failure here is only logged. Data recovered by Load also counts as unsaved and is written here
// if no Save came before.
FileStorage::~FileStorage() {
    if (dirty_) Save();
}

// dirty_ is cleared before Load, not after it, because Load sets it again when it had to recover.
void FileStorage::Reload() {
    prefs_.Clear();
    dirty_ = false;
    Load();
}

void FileStorage::Load() {
    RemoveLeftoverTempFiles();
    std::string text, error;
    const bool present = fileops::ReadAll(PrefsPath(), text);
    if (present) {
        if (auto loaded = PrefsData::FromJson(text, error)) {
            prefs_ = std::move(*loaded);
            // The exact text is kept, not a fresh encoding, because Save compares with it and
            // writes it as the earlier copy.
            lastGood_ = std::move(text);
            return;
        }
    }
    // Damaged (or gone while its copy is there): the copy of the save before
    // the last, with whatever whole entries the damaged file still holds over it.
    std::string backup, backupError;
    std::optional<PrefsData> previous;
    if (fileops::ReadAll(BackupPath(), backup)) previous = PrefsData::FromJson(backup, backupError);
    if (!present && !previous) return;  // first run: nothing stored yet
    PrefsData salvaged = present ? PrefsData::Salvage(text) : PrefsData();
    // lastGood_ takes the copy's text, never the damaged one, so the next save cannot put damaged
    // text into the copy. Without a copy it is left as it was.
    if (previous) {
        prefs_ = std::move(*previous);
        lastGood_ = std::move(backup);
    }
    // The salvaged entries come from a later save than the copy, so they are laid over it and not
    // under it.
    prefs_.Overlay(salvaged);
    dirty_ = true;  // the next save writes a whole file again
    const std::string recovered = " (" + std::to_string(salvaged.Size()) + " entries read from it" +
                                  (previous ? ", the rest from " + BackupPath() : std::string(", no earlier copy")) +
                                  ")";
    if (present) KeepDamagedAside(error, recovered);
    else Log::Error("Storage: " + PrefsPath() + " is missing; its earlier copy " + BackupPath() + " is used");
}

void FileStorage::RemoveLeftoverTempFiles() const {
    // A write killed before its rename leaves a temporary file; the real file is intact.
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return;
    // Names are gathered first and deleted after the folder is closed, since POSIX does not say
    // what readdir returns for entries removed during the scan.
    std::vector<std::string> orphans;
    while (dirent* e = ::readdir(d)) {
        if (fileops::IsOrphanTempName(e->d_name)) orphans.emplace_back(e->d_name);
    }
    ::closedir(d);
    for (const auto& name : orphans) {
        ::unlink((dir_ + "/" + name).c_str());
        Log::Info("Storage: removed the unfinished write " + name);
    }
}

void FileStorage::KeepDamagedAside(const std::string& why, const std::string& recovered) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = PrefsPath() + ".damaged-" + stamp;
    // A second damaged file within the same second gets "-1", the next "-2"; otherwise the rename
    // would replace the one kept before.
    for (int n = 1; fileops::SizeOf(aside) >= 0; ++n) {
        aside = PrefsPath() + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    if (::rename(PrefsPath().c_str(), aside.c_str()) == 0) {
        Log::Error("Storage: " + PrefsPath() + " is damaged (" + why + "); kept as " + aside + recovered);
    } else {
        Log::Error("Storage: " + PrefsPath() + " is damaged (" + why + ") and could not be moved aside" + recovered);
    }
}

// Saving unchanged text leaves the copy alone, so it goes on holding the earlier state and not a
// duplicate of the current one. A failed copy is just a warning. A failed main write leaves dirty_
// and lastGood_ as they were, so a later save tries again.
bool FileStorage::Save() {
    std::string error, text = prefs_.ToJson();
    // The file being replaced is kept as the earlier copy a damaged file falls back to.
    if (!lastGood_.empty() && lastGood_ != text && !fileops::WriteAtomic(BackupPath(), lastGood_, error))
        Log::Warning("Storage: the earlier copy " + BackupPath() + " could not be written: " + error);
    if (!fileops::WriteAtomic(PrefsPath(), text, error)) {
        Log::Error("Storage: cannot save preferences: " + error);
        return false;
    }
    lastGood_ = std::move(text);
    dirty_ = false;
    return true;
}

std::string FileStorage::Resolve(std::string_view name) const {
    if (!fileops::IsSafeRelativeName(name)) {
        Log::Error("Storage: refused file name \"" + std::string(name) + "\"");
        return {};
    }
    return dir_ + "/" + std::string(name);
}

// SizeOf gives -1 for a folder, so this is true for regular files only.
bool FileStorage::FileExists(std::string_view name) const { return FileSize(name) >= 0; }

std::int64_t FileStorage::FileSize(std::string_view name) const {
    std::string path = Resolve(name);
    return path.empty() ? -1 : fileops::SizeOf(path);
}

bool FileStorage::ReadText(std::string_view name, std::string& out) const {
    std::string path = Resolve(name);
    return !path.empty() && fileops::ReadAll(path, out);
}

// The bytes go through a string first, so `out` is untouched when the read fails.
bool FileStorage::ReadBytes(std::string_view name, std::vector<std::uint8_t>& out) const {
    std::string text;
    if (!ReadText(name, text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

bool FileStorage::WriteText(std::string_view name, std::string_view text) {
    std::string path = Resolve(name);
    if (path.empty()) return false;
    // Resolve put a slash after the data folder, so one is found; for "saves/a.txt" the folder
    // part ends in "saves".
    auto slash = path.find_last_of('/');
    if (!fileops::MakeDirs(path.substr(0, slash))) {
        Log::Error("Storage: cannot create the folder for " + path);
        return false;
    }
    std::string error;
    if (!fileops::WriteAtomic(path, text, error)) {
        Log::Error("Storage: cannot write " + path + ": " + error);
        return false;
    }
    return true;
}

// Views the bytes as text without copying them; the length goes along, so zero bytes inside the
// data are kept.
bool FileStorage::WriteBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    return WriteText(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The size check limits this to regular files; a missing file or a folder gives false.
bool FileStorage::DeleteFile(std::string_view name) {
    std::string path = Resolve(name);
    return !path.empty() && fileops::SizeOf(path) >= 0 && ::unlink(path.c_str()) == 0;
}

// An empty `dir` means the data folder itself and has to bypass Resolve, which refuses empty
// names. Subfolders are neither listed nor entered, and a folder that cannot be opened gives an
// empty list.
std::vector<std::string> FileStorage::ListFiles(std::string_view dir) const {
    std::string folder = dir_;
    if (!dir.empty()) {
        folder = Resolve(dir);
        if (folder.empty()) return {};
    }
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        int pid = 0;
        if (name == "." || name == ".." || fileops::IsTempName(name, pid)) continue;
        if (fileops::SizeOf(folder + "/" + name) >= 0) names.push_back(name);
    }
    ::closedir(d);
    // readdir gives no particular order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
