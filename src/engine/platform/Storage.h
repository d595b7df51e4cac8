#pragma once
// Stored preferences and the persistent-data folder.
//
// Preferences map a key to an int, a float or a text; a key holds one kind at a
// time and reading it as another kind gives the default. Changes live in memory
// until Save() (the file back end also saves when destroyed).
//
// Files are named relative to the data folder ("Textures/a.jpg"); absolute
// names and ".." parts are refused, so a name from outside cannot reach other
// folders. Writes are atomic: a reader sees the old or the new content.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class IStorage {
public:
    virtual ~IStorage() = default;

    // --- preferences
    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0.f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Makes the preferences durable; false (and a log line) when that failed.
    virtual bool Save() = 0;

    // --- the persistent-data folder
    // The folder itself ("" for the in-memory store).
    virtual std::string DataPath() const = 0;
    virtual bool FileExists(std::string_view name) const = 0;
    // Size in bytes, or -1 when the file does not exist.
    virtual std::int64_t FileSize(std::string_view name) const = 0;
    virtual bool ReadText(std::string_view name, std::string& out) const = 0;
    virtual bool ReadBytes(std::string_view name, std::vector<std::uint8_t>& out) const = 0;
    virtual bool WriteText(std::string_view name, std::string_view text) = 0;
    virtual bool WriteBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool DeleteFile(std::string_view name) = 0;
    // Names of the regular files directly inside folder `dir` ("" = the data folder), sorted.
    virtual std::vector<std::string> ListFiles(std::string_view dir = {}) const = 0;
};

}  // namespace engine
