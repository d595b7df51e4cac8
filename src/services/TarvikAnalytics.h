#pragma once
// The persistent tag store: player settings, usage counters and milestones,
// kept in the stored preferences (encrypted) and mirrored to the analytics sink.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class TarvikAnalytics {
public:
    using Value = std::variant<long long, double, std::string>;

    // Loads the stored maps. The game calls it as soon as the cipher is plugged
    // in, before any tag is read or written. Tags written before that are kept in
    // memory, never saved over the stored map, and laid over it when it loads.
    static void Initialize();
    static bool IsInitialized();

    static void SetTag(const std::string& tag, bool value);
    static void SetTag(const std::string& tag, int value);
    static void SetTag(const std::string& tag, long long value);
    static void SetTag(const std::string& tag, float value);
    static void SetTag(const std::string& tag, double value);
    static void SetTag(const std::string& tag, const std::string& value);
    static void SetTag(const std::string& tag, const char* value) { SetTag(tag, std::string(value)); }
    static void AddTag(const std::string& tag, int addValue);
    static void AddTag(const std::string& tag, float addValue);
    static void AddTag(const std::string& tag, double addValue) { AddTag(tag, static_cast<float>(addValue)); }
    static void AddTag(const std::string& tag, const std::string& addValue);  // refused and logged
    static void ToggleTag(const std::string& tag);

    static bool HasTag(const std::string& tag);
    // True only when the player has agreed to analytics ("gdpr_consent" = 1);
    // read without logging, so the log facade may ask it.
    static bool CollectionAllowed();
    // The stored value converted through its text form; the default when absent.
    // Throws std::invalid_argument when the stored text does not parse as T.
    static int GetTagInt(const std::string& tag, int defValue);
    static float GetTagFloat(const std::string& tag, float defValue);
    // 1/0 or true/false in any case; anything else is logged and gives the default.
    static bool GetTagBool(const std::string& tag, bool defValue);
    static std::string GetTagString(const std::string& tag, const std::string& defValue);

    static void MakeUse(const std::string& key);
    static bool IsUsed(const std::string& key);

    // This installation's stable percentile 0..99.
    static int DAPercent();
    // A random id made once per installation (32 hex digits), for analytics
    // that must not carry the account's id.
    static std::string InstallId();

    // The store is encrypted with the game's cipher; the game plugs it in at
    // start-up (this library sits below the profile's cipher).
    static std::function<std::optional<std::string>(const std::string&)> Encrypt;
    static std::function<std::optional<std::string>(const std::string&)> Decrypt;
    // Deep-analytics rules evaluated after every write, once the tag is stored.
    static std::function<void(const std::string& tag)> OnTagWritten;
    // Forgets everything in memory (tests).
    static void Reset();
};
