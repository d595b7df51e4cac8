/*
 * Answers the preference calls from a PrefsData table and tracks in dirty_ whether that table has
 * changed since a derived store last cleared the flag. The setters meet in Change, while the
 * deletions update the flag themselves.
 */
#pragma once
// The preference half of IStorage, shared by the file and in-memory stores.
#include "engine/platform/PrefsData.h"
#include "engine/platform/Storage.h"

namespace engine {

class PrefsStorage : public IStorage {
public:
    // True for a value of any type, so GetInt may still return its fallback for a key that exists
    // as a string.
    bool HasKey(std::string_view key) const override { return prefs_.Has(key); }
    int GetInt(std::string_view key, int fallback = 0) const override {
        return prefs_.GetInt(key, fallback);
    }
    float GetFloat(std::string_view key, float fallback = 0.f) const override {
        return prefs_.GetFloat(key, fallback);
    }
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override {
        return prefs_.GetString(key, fallback);
    }
    // Marks the table dirty even when the value is the same as before.
    void SetInt(std::string_view key, int value) override { Change(key, value); }
    void SetFloat(std::string_view key, float value) override { Change(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        Change(key, std::string(value));
    }
    // The |= keeps an earlier unsaved change marked when this key was not there.
    void DeleteKey(std::string_view key) override { dirty_ |= prefs_.Erase(key); }
    void DeleteAll() override {
        // Must come before Clear, after which the table is always empty.
        dirty_ |= !prefs_.Empty();
        prefs_.Clear();
    }
    // Unsaved changes exist.
    bool IsDirty() const { return dirty_; }

protected:
    PrefsData prefs_;
    bool dirty_ = false;

private:
    void Change(std::string_view key, PrefsData::Value value) {
        prefs_.Set(key, std::move(value));
        dirty_ = true;
    }
};

}  // namespace engine
