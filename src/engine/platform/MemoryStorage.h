#pragma once
// Preferences and files held in memory only: for unit tests.
#include <map>

#include "engine/platform/PrefsStorage.h"

namespace engine {

class MemoryStorage : public PrefsStorage {
public:
    bool Save() override;
    // How often Save() was called (tests check that a flush happened).
    int SaveCount() const { return saves_; }

    std::string DataPath() const override { return {}; }
    bool FileExists(std::string_view name) const override;
    std::int64_t FileSize(std::string_view name) const override;
    bool ReadText(std::string_view name, std::string& out) const override;
    bool ReadBytes(std::string_view name, std::vector<std::uint8_t>& out) const override;
    bool WriteText(std::string_view name, std::string_view text) override;
    bool WriteBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) override;
    bool DeleteFile(std::string_view name) override;
    std::vector<std::string> ListFiles(std::string_view dir = {}) const override;

private:
    std::map<std::string, std::string, std::less<>> files_;
    int saves_ = 0;
};

}  // namespace engine
