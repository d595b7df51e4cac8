#include "services/TarvikAnalytics.h"

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "services/TarvikDebug.h"
#include "engine/base/JsonDepth.h"

std::function<std::optional<std::string>(const std::string&)> TarvikAnalytics::Encrypt;
std::function<std::optional<std::string>(const std::string&)> TarvikAnalytics::Decrypt;
std::function<void(const std::string&)> TarvikAnalytics::OnTagWritten;

namespace {
const char* kTags = "TarvikAnalytics";
const char* kTagsPlain = "TarvikAnalytics-Decipher";
const char* kUsed = "UsedThings";
const char* kPercent = "DAPercent";

struct State {
    bool initialized = false;
    std::map<std::string, TarvikAnalytics::Value> tags;
    std::map<std::string, bool> used;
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
    if (!TarvikAnalytics::Encrypt) {
        TarvikDebug::LogError(std::string("TarvikAnalytics: no cipher; ") + key + " not saved");
        return;
    }
    if (auto enc = TarvikAnalytics::Encrypt(json)) store->SetString(key, *enc);
}

void SaveTags() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : S().tags) j[k] = ToJson(v);
    std::string text = j.dump();
    SaveEncrypted(kTags, text);
    if (TarvikDebug::CurrentMode != DebugMODE::NoDebug) {
        if (engine::IStorage* store = engine::Kernel().storage) store->SetString(kTagsPlain, text);
    }
}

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

void Write(const std::string& tag, TarvikAnalytics::Value value) {
    // The analytics service of this edition is the log.
    TarvikDebug::Log("SetTag: " + tag + "=" + Text(value), DebugMODE::ExtendedDebug);
    S().tags[tag] = std::move(value);
    if (TarvikAnalytics::OnTagWritten) {
        try {
            TarvikAnalytics::OnTagWritten(tag);
        } catch (const std::exception& e) {
            TarvikDebug::LogError(std::string("LogDA failed: ") + e.what());
        }
    }
    SaveTags();
}

template <class T>
T Parse(const std::string& tag, const std::string& text) {
    T out{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        throw std::invalid_argument("Tag " + tag + " does not parse: '" + text + "'");
    return out;
}
}  // namespace

void TarvikAnalytics::Initialize() {
    State& s = S();
    if (auto j = LoadEncrypted(kTags)) {
        s.tags.clear();
        for (auto& [k, v] : j->items()) {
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
    s.initialized = true;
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
        SetTag(tag, !GetTagBool(tag, false));
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("ToggleTag: ") + e.what());
    }
}

bool TarvikAnalytics::HasTag(const std::string& tag) { return S().tags.count(tag) != 0; }

int TarvikAnalytics::GetTagInt(const std::string& tag, int defValue) {
    auto it = S().tags.find(tag);
    if (it == S().tags.end()) return defValue;
    if (auto* d = std::get_if<double>(&it->second)) return static_cast<int>(*d);
    return Parse<int>(tag, Text(it->second));
}

float TarvikAnalytics::GetTagFloat(const std::string& tag, float defValue) {
    auto it = S().tags.find(tag);
    if (it == S().tags.end()) return defValue;
    return Parse<float>(tag, Text(it->second));
}

bool TarvikAnalytics::GetTagBool(const std::string& tag, bool defValue) {
    auto it = S().tags.find(tag);
    if (it == S().tags.end()) return defValue;
    std::string t = Text(it->second);
    if (t == "1" || t == "True" || t == "true") return true;
    if (t == "0" || t == "False" || t == "false") return false;
    throw std::invalid_argument("Tag " + tag + " is not a flag: '" + t + "'");
}

std::string TarvikAnalytics::GetTagString(const std::string& tag, const std::string& defValue) {
    auto it = S().tags.find(tag);
    return it == S().tags.end() ? defValue : Text(it->second);
}

void TarvikAnalytics::MakeUse(const std::string& key) {
    S().used[key] = true;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : S().used) j[k] = v;
    SaveEncrypted(kUsed, j.dump());
}

bool TarvikAnalytics::IsUsed(const std::string& key) {
    auto it = S().used.find(key);
    return it != S().used.end() && it->second;
}

int TarvikAnalytics::DAPercent() {
    State& s = S();
    if (s.daPercent >= 0) return s.daPercent;
    engine::IStorage* store = engine::Kernel().storage;
    if (!store) return 0;
    if (!store->HasKey(kPercent)) {
        std::random_device rd;
        store->SetInt(kPercent, static_cast<int>(rd() % 100));
        store->Save();
    }
    s.daPercent = store->GetInt(kPercent, 0);
    return s.daPercent;
}

void TarvikAnalytics::Reset() { S() = State{}; }
