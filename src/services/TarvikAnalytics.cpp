/*
 * Keeps two maps, tags and used keys, in memory and stores each as encrypted JSON. A write first
 * tries to load the stored maps, then changes the map and saves it whole. When stored data exists
 * but no cipher is set yet, the load is put off: writes also go to the "early" maps, saving is
 * blocked, and a later Initialize lays them over what it loads. Tag writes also send an analytics
 * event and call the hook, and reads convert the stored value to the type asked for.
 */
#include "services/TarvikAnalytics.h"

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "engine/base/JsonDepth.h"
#include "services/AnalyticsService.h"
#include "services/TarvikDebug.h"

// The cipher is supplied from outside. Decrypt must be set before stored maps can be loaded, and
// Encrypt before anything can be saved.
std::function<std::optional<std::string>(const std::string&)> TarvikAnalytics::Encrypt;
std::function<std::optional<std::string>(const std::string&)> TarvikAnalytics::Decrypt;
std::function<void(const std::string&)> TarvikAnalytics::OnTagWritten;

namespace {
const char* kTags = "TarvikAnalytics";
const char* kTagsPlain = "TarvikAnalytics-Decipher";
const char* kUsed = "UsedThings";
const char* kPercent = "DAPercent";

// One shared state for all the static methods. `initialized` means the maps may be saved, not
// merely that they hold something.
struct State {
    bool initialized = false;
    std::map<std::string, TarvikAnalytics::Value> tags;
    std::map<std::string, bool> used;
    // Written before the stored maps were loaded: laid over them at the load.
    std::map<std::string, TarvikAnalytics::Value> early;
    std::map<std::string, bool> earlyUsed;
    bool warnedEarly = false;
    // -1 means not read from storage yet; real values are 0 to 99.
    int daPercent = -1;
};
State& S() {
    static State s;
    return s;
}

std::string Text(const TarvikAnalytics::Value& v) {
    if (auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        char buf[64];
        // to_chars gives the shortest text that reads back as the same number, independent of the
        // locale: 2.5 gives "2.5" and 1.0 gives "1", which lets a real 1 pass as a flag.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        return ec == std::errc() ? std::string(buf, p) : "0";
    }
    return std::get<std::string>(v);
}

nlohmann::json ToJson(const TarvikAnalytics::Value& v) {
    if (auto* i = std::get_if<long long>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::get<std::string>(v);
}

void SaveEncrypted(const char* key, const std::string& json) {
    engine::IStorage* store = engine::Kernel().storage;
    if (!store) return;
    // Without a cipher nothing is stored; the plain text is not used as a substitute.
    if (!TarvikAnalytics::Encrypt) {
        TarvikDebug::LogError(std::string("TarvikAnalytics: no cipher; ") + key + " not saved");
        return;
    }
    // If encryption fails, the value stored earlier stays in place.
    if (auto enc = TarvikAnalytics::Encrypt(json)) store->SetString(key, *enc);
}

// A map that has not been loaded must never replace the stored one.
bool MaySave() {
    // Both save functions pass through here. The warning is given once, though each early write is
    // held back.
    State& s = S();
    if (s.initialized) return true;
    if (!s.warnedEarly) {
        s.warnedEarly = true;
        TarvikDebug::LogWarning("TarvikAnalytics: written before the stored tags were loaded; kept in memory");
    }
    return false;
}

void SaveTags() {
    if (!MaySave()) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : S().tags) j[k] = ToJson(v);
    std::string text = j.dump();
    SaveEncrypted(kTags, text);
    // The readable copy is a developer's aid; a player's machine never keeps one.
    if (engine::IStorage* store = engine::Kernel().storage) {
        if (TarvikDebug::DevelopmentBuild && TarvikDebug::CurrentMode != DebugMODE::NoDebug)
            store->SetString(kTagsPlain, text);
        else if (store->HasKey(kTagsPlain)) store->DeleteKey(kTagsPlain);
    }
}

// Accepts 1, 0, true and false in any case; no value means the text is not a flag, and the caller
// chooses what follows.
std::optional<bool> ParseFlag(std::string t) {
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "1" || t == "true") return true;
    if (t == "0" || t == "false") return false;
    return std::nullopt;
}

void SaveUsed() {
    if (!MaySave()) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : S().used) j[k] = v;
    SaveEncrypted(kUsed, j.dump());
}

// No value means there is nothing to take over, and Initialize then leaves its map as it is. A
// missing entry is silent, while a failed decryption or a wrong shape is logged.
std::optional<nlohmann::json> LoadEncrypted(const char* key) {
    engine::IStorage* store = engine::Kernel().storage;
    if (!store || !store->HasKey(key) || !TarvikAnalytics::Decrypt) return std::nullopt;
    auto plain = TarvikAnalytics::Decrypt(store->GetString(key));
    if (!plain) {
        TarvikDebug::LogError(std::string("TarvikAnalytics: ") + key + " cannot be decrypted; starting empty");
        return std::nullopt;
    }
    try {
        auto j = engine::ParseOutsideJson<nlohmann::json>(*plain, key);
        if (j.is_object()) return j;
    } catch (const std::exception&) {
    }
    TarvikDebug::LogError(std::string("TarvikAnalytics: ") + key + " is not a JSON object; starting empty");
    return std::nullopt;
}

// Writes load the stored maps first, so a write can never save a partial map
// over the stored one.
void LoadBeforeWrite() {
    if (!S().initialized) TarvikAnalytics::Initialize();
}

// The common path of the SetTag overloads, which have already reduced the value to an integer, a
// real or a text.
void Write(const std::string& tag, TarvikAnalytics::Value value) {
    LoadBeforeWrite();
    // The tag serves as both event name and parameter name. The event goes out before the tag is
    // stored, so a write of "gdpr_consent" is judged by the consent held before it.
    std::visit([&](const auto& v) { AnalyticsService::LogEvent(tag, tag, v); }, value);
    S().tags[tag] = value;
    // Still not initialized here means the load was put off; the copy lets this value win over the
    // stored one later.
    if (!S().initialized) S().early[tag] = value;
    if (TarvikAnalytics::OnTagWritten) {
        // The hook already sees the new value. Its exceptions stop here so that the save below
        // still happens.
        try {
            TarvikAnalytics::OnTagWritten(tag);
        } catch (const std::exception& e) {
            TarvikDebug::LogError(std::string("LogDA failed: ") + e.what());
        }
    }
    SaveTags();
    TarvikDebug::Log("SetTag: " + tag + "=" + Text(value), DebugMODE::ExtendedDebug);
}

template <class T>
T Parse(const std::string& tag, const std::string& text) {
    T out{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12" parses, while "12a", " 12" and an empty text throw. A
    // number too large for T throws as well.
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        throw std::invalid_argument("Tag " + tag + " does not parse: '" + text + "'");
    return out;
}
}  // namespace

void TarvikAnalytics::Initialize() {
    State& s = S();
    engine::IStorage* store = engine::Kernel().storage;
    // Returning with `initialized` still false is what protects the stored maps: MaySave refuses
    // until a call made with a cipher gets through.
    if (store && !Decrypt && (store->HasKey(kTags) || store->HasKey(kUsed))) {
        TarvikDebug::LogWarning("TarvikAnalytics: no cipher yet; the stored tags stay unloaded");
        return;
    }
    if (auto j = LoadEncrypted(kTags)) {
        // Cleared only once a stored map has been read, so a failed load does not wipe what is in
        // memory.
        s.tags.clear();
        for (auto& [k, v] : j->items()) {
            // The integer test comes first because is_number is true for integers too, and they
            // would turn into reals. Booleans become 1 or 0, as SetTag stores them; nulls, arrays
            // and objects are skipped.
            if (v.is_number_integer()) s.tags[k] = v.get<long long>();
            else if (v.is_number()) s.tags[k] = v.get<double>();
            else if (v.is_string()) s.tags[k] = v.get<std::string>();
            else if (v.is_boolean()) s.tags[k] = static_cast<long long>(v.get<bool>());
        }
    }
    if (auto j = LoadEncrypted(kUsed)) {
        s.used.clear();
        for (auto& [k, v] : j->items())
            if (v.is_boolean()) s.used[k] = v.get<bool>();
    }
    // Must come before the saves below, which MaySave would otherwise refuse.
    s.initialized = true;
    const bool hadEarly = !s.early.empty() || !s.earlyUsed.empty();
    // Early writes are newer than the stored values: a stored 1 and an early 5 under the same tag
    // give 5.
    for (auto& [k, v] : s.early) s.tags[k] = v;
    for (auto& [k, v] : s.earlyUsed) s.used[k] = v;
    s.early.clear();
    s.earlyUsed.clear();
    if (hadEarly) {
        // Neither early map was saved when it was written, so the merged result is stored now.
        SaveTags();
        SaveUsed();
    }
}

bool TarvikAnalytics::IsInitialized() { return S().initialized; }

void TarvikAnalytics::SetTag(const std::string& tag, bool value) { Write(tag, static_cast<long long>(value ? 1 : 0)); }
void TarvikAnalytics::SetTag(const std::string& tag, int value) { Write(tag, static_cast<long long>(value)); }
void TarvikAnalytics::SetTag(const std::string& tag, long long value) { Write(tag, value); }
void TarvikAnalytics::SetTag(const std::string& tag, float value) { Write(tag, static_cast<double>(value)); }
void TarvikAnalytics::SetTag(const std::string& tag, double value) { Write(tag, value); }
void TarvikAnalytics::SetTag(const std::string& tag, const std::string& value) { Write(tag, value); }

void TarvikAnalytics::AddTag(const std::string& tag, int addValue) {
    try {
        // A missing tag counts as 0. The sum is made in long long, so 2147483647 plus 1 does not
        // overflow. If the present value does not parse, the exception is logged and the tag stays
        // unchanged.
        SetTag(tag, static_cast<long long>(GetTagInt(tag, 0)) + addValue);
    } catch (const std::exception& e) {
        TarvikDebug::Log(std::string("Can not Add Tag Type : ") + e.what());
    }
}

void TarvikAnalytics::AddTag(const std::string& tag, float addValue) {
    try {
        SetTag(tag, GetTagFloat(tag, 0.f) + addValue);
    } catch (const std::exception& e) {
        TarvikDebug::Log(std::string("Can not Add Tag Type : ") + e.what());
    }
}

void TarvikAnalytics::AddTag(const std::string& tag, const std::string&) {
    TarvikDebug::Log("Can not Add Tag Type : String (" + tag + ")");
}

void TarvikAnalytics::ToggleTag(const std::string& tag) {
    try {
        // A missing tag, or one that is not a flag, reads as false and so becomes 1.
        SetTag(tag, !GetTagBool(tag, false));
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("ToggleTag: ") + e.what());
    }
}

// Like the getters, this does not load the stored maps; before Initialize it sees only what was
// written in this run.
bool TarvikAnalytics::HasTag(const std::string& tag) { return S().tags.count(tag) != 0; }

int TarvikAnalytics::GetTagInt(const std::string& tag, int defValue) {
    auto it = S().tags.find(tag);
    if (it == S().tags.end()) return defValue;
    // A real is cut toward zero, so 2.9 gives 2. A text such as "2.9" goes to Parse<int> instead
    // and throws.
    if (auto* d = std::get_if<double>(&it->second)) return static_cast<int>(*d);
    return Parse<int>(tag, Text(it->second));
}

float TarvikAnalytics::GetTagFloat(const std::string& tag, float defValue) {
    auto it = S().tags.find(tag);
    if (it == S().tags.end()) return defValue;
    // Throws when the tag is a text that is not a number; the default covers only a missing tag.
    return Parse<float>(tag, Text(it->second));
}

bool TarvikAnalytics::GetTagBool(const std::string& tag, bool defValue) {
    auto it = S().tags.find(tag);
    if (it == S().tags.end()) return defValue;
    std::string t = Text(it->second);
    // Judged by the value's text, so the integer 1 and the text "True" are both true. The integer
    // 5 is no flag and gives the default with a warning, not an exception.
    if (auto flag = ParseFlag(t)) return *flag;
    TarvikDebug::LogWarning("Tag " + tag + ": '" + t + "' is not a flag; Default Value will be used Instead");
    return defValue;
}

// Asked before events and log lines are recorded. It logs nothing itself, unlike GetTagBool, since
// log lines lead back to this check through CrashReporter.
bool TarvikAnalytics::CollectionAllowed() {
    auto it = S().tags.find("gdpr_consent");
    if (it == S().tags.end()) return false;
    const auto* i = std::get_if<long long>(&it->second);
    // An integer must be exactly 1, so 2 is a no. Other types go through their text, and whatever
    // is not a flag means no consent.
    return i ? *i == 1 : ParseFlag(Text(it->second)).value_or(false);
}

std::string TarvikAnalytics::GetTagString(const std::string& tag, const std::string& defValue) {
    auto it = S().tags.find(tag);
    return it == S().tags.end() ? defValue : Text(it->second);
}

void TarvikAnalytics::MakeUse(const std::string& key) {
    LoadBeforeWrite();
    S().used[key] = true;
    // As with tags, remembered apart so that a load put off until later does not lose it.
    if (!S().initialized) S().earlyUsed[key] = true;
    SaveUsed();
}

bool TarvikAnalytics::IsUsed(const std::string& key) {
    auto it = S().used.find(key);
    // A key stored as false counts as not used.
    return it != S().used.end() && it->second;
}

int TarvikAnalytics::DAPercent() {
    State& s = S();
    if (s.daPercent >= 0) return s.daPercent;
    engine::IStorage* store = engine::Kernel().storage;
    // This 0 is not cached, so a call made once storage exists can still draw or read the real
    // value.
    if (!store) return 0;
    if (!store->HasKey(kPercent)) {
        std::random_device rd;
        // Drawn once, from 0 to 99, and saved at once, so that later runs read the same number.
        store->SetInt(kPercent, static_cast<int>(rd() % 100));
        store->Save();
    }
    s.daPercent = store->GetInt(kPercent, 0);
    return s.daPercent;
}

std::string TarvikAnalytics::InstallId() {
    engine::IStorage* store = engine::Kernel().storage;
    if (!store) return "NA";
    const char* key = "AnalyticsInstallId";
    if (!store->HasKey(key)) {
        std::random_device rd;
        static constexpr char hex[] = "0123456789abcdef";
        std::string id;
        // Each draw gives one hex digit, four bits, so the 32 digits make 128 bits. The id is made
        // only when none is stored.
        for (int i = 0; i < 32; ++i) id.push_back(hex[rd() % 16]);
        store->SetString(key, id);
        store->Save();
    }
    return store->GetString(key, "NA");
}

// Clears the maps, the flags and the cached percentage. The cipher functions and the hook live
// outside State and stay set, and storage is not touched.
void TarvikAnalytics::Reset() { S() = State{}; }
