/*
 * Keeps profile keys with typed values in the order they were first set, and converts them to and
 * from JSON. Set adds or overwrites an entry, while MergeJson changes just the keys already
 * present, so the entries must be set before a merge. ValueText turns a single value into plain
 * text.
 */
#include "profile/ProfileDocument.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include "engine/base/JsonDepth.h"

void ProfileDocument::Set(const std::string& key, DocValue value) {
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

const DocValue* ProfileDocument::Find(const std::string& key) const {
    for (auto& e : entries_) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

std::string ProfileDocument::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& entry : entries_) {
        const std::string& key = entry.first;
        std::visit([&j, &key](const auto& v) { j[key] = v; }, entry.second);
    }
    return j.dump();
}

// Parses into a separate object first, so on failure the entries stay as they were and error, if
// given, tells why.
bool ProfileDocument::MergeJson(const std::string& json, std::string* error) {
    nlohmann::ordered_json j;
    try {
        if (!engine::JsonDepthWithin(json)) throw std::runtime_error("nested too deep");
        j = nlohmann::ordered_json::parse(json);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    // Walks the entries, not the JSON: unknown keys are ignored and missing ones keep their value.
    // An entry takes the type of the incoming value, whatever it held before.
    for (auto& e : entries_) {
        auto it = j.find(e.first);
        if (it == j.end()) continue;
        const auto& v = *it;
        if (v.is_boolean()) {
            e.second = v.get<bool>();
        } else if (v.is_number_integer()) {
            e.second = v.get<long long>();
        } else if (v.is_number_float()) {
            e.second = v.get<double>();
        } else if (v.is_string()) {
            e.second = v.get<std::string>();
        } else if (v.is_null()) {
            e.second = std::string();
        } else {
            // Arrays and objects are kept as their JSON text.
            e.second = v.dump();
        }
    }
    return true;
}

std::string ProfileDocument::ValueText(const DocValue& value) {
    struct Visitor {
        std::string operator()(long long v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            // Whole numbers print without a fraction or exponent, so 1e+06
            // reads back as the integer it is.
            if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) {
                // Below 9.0e15 a whole double is exact and fits a long long, so the cast loses
                // nothing.
                return std::to_string(static_cast<long long>(v));
            }
            char buf[64];
            // Gives the shortest text that reads back as the same double, such as 0.1.
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
            return ec == std::errc() ? std::string(buf, p) : std::string("0");
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}
