#pragma once
// Preferences in one JSON file ("prefs.json") and files in the data folder.
// The preferences file is replaced atomically on Save(); a damaged one is kept
// aside as "prefs.json.damaged-<UTC time>" and an empty store is used.
#include "engine/platform/PrefsStorage.h"

namespace engine {

// $XDG_DATA_HOME/skylance, else $HOME/.local/share/skylance, else ./skylance-data.
std::string DefaultDataDir();

class FileStorage : public PrefsStorage {
public:
    static constexpr const char* kPrefsFileName = "prefs.json";

    // Creates the folder when needed and loads the preferences.
    explicit FileStorage(std::string dataDir = DefaultDataDir());
    ~FileStorage() override;  // saves unsaved changes
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    bool Save() override;
    // Drops the in-memory state and loads the file again (tests of crash recovery).
    void Reload();
    std::string PrefsPath() const { return dir_ + "/" + kPrefsFileName; }
    // The save before the last, what a damaged preferences file falls back to.
    std::string BackupPath() const { return PrefsPath() + ".bak"; }

    std::string DataPath() const override { return dir_; }
    bool FileExists(std::string_view name) const override;
    std::int64_t FileSize(std::string_view name) const override;
    bool ReadText(std::string_view name, std::string& out) const override;
    bool ReadBytes(std::string_view name, std::vector<std::uint8_t>& out) const override;
    bool WriteText(std::string_view name, std::string_view text) override;
    bool WriteBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) override;
    bool DeleteFile(std::string_view name) override;
    std::vector<std::string> ListFiles(std::string_view dir = {}) const override;

private:
    void Load();
    void RemoveLeftoverTempFiles() const;
    void KeepDamagedAside(const std::string& why, const std::string& recovered);
    // Full path for a checked relative name; empty (and logged) when refused.
    std::string Resolve(std::string_view name) const;

    std::string dir_;
    std::string lastGood_;  // the text of the preferences file as last read or written whole
};

}  // namespace engine
