#include "engine/platform/PrefsData.h"

#include <nlohmann/json.hpp>

namespace engine {

bool PrefsData::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

const PrefsData::Value* PrefsData::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PrefsData::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

bool PrefsData::Erase(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

void PrefsData::Clear() { values_.clear(); }

int PrefsData::GetInt(std::string_view key, int fallback) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : fallback;
}

float PrefsData::GetFloat(std::string_view key, float fallback) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : fallback;
}

std::string PrefsData::GetString(std::string_view key, std::string_view fallback) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v)
                                                        : std::string(fallback);
}

std::string PrefsData::ToJson() const {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) ints[key] = *i;
        if (auto* f = std::get_if<float>(&value)) floats[key] = *f;
        if (auto* s = std::get_if<std::string>(&value)) strings[key] = *s;
    }
    nlohmann::json doc = {{"version", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
    // Invalid UTF-8 in a text value is replaced rather than failing the whole save.
    return doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<PrefsData> PrefsData::FromJson(std::string_view text, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("version")) {
        error = "not a preferences object";
        return std::nullopt;
    }
    PrefsData data;
    auto section = [&](const char* name, auto&& accept) {
        if (!doc.contains(name)) return true;
        const auto& obj = doc[name];
        if (!obj.is_object()) return false;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (!accept(it.key(), it.value())) return false;
        }
        return true;
    };
    bool ok = section("ints", [&](const std::string& k, const nlohmann::json& v) {
                  if (!v.is_number_integer()) return false;
                  data.Set(k, int(v.get<std::int64_t>()));
                  return true;
              }) &&
              section("floats", [&](const std::string& k, const nlohmann::json& v) {
                  if (!v.is_number()) return false;
                  data.Set(k, v.get<float>());
                  return true;
              }) &&
              section("strings", [&](const std::string& k, const nlohmann::json& v) {
                  if (!v.is_string()) return false;
                  data.Set(k, v.get<std::string>());
                  return true;
              });
    if (!ok) {
        error = "a section holds a value of the wrong kind";
        return std::nullopt;
    }
    return data;
}

}  // namespace engine
