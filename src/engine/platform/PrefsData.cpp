/*
 * Holds typed preference values in a map and turns them into JSON and back. ToJson sorts entries
 * into one section per type, and the two readers use the section's name to restore that type.
 * FromJson is strict and refuses the whole document over one wrong entry, while Salvage streams
 * through the text and keeps what was complete before the parse stopped. Both readers fill a table
 * through Set, so a key met twice ends with its later value.
 */
#include "engine/platform/PrefsData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/Utf8Codec.h"
#include "engine/crypto/Base64.h"
#include "engine/base/JsonDepth.h"

namespace engine {
namespace {

std::string ToBase64(std::string_view in) { return Base64Encode(AsBytes(in)); }

// Leaves `out` untouched when the text does not decode.
bool FromBase64(std::string_view in, std::string& out) {
    auto bytes = Base64Decode(in);
    if (!bytes) return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}
}  // namespace

bool PrefsData::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

// The pointer leads into the map: a later Set of the same key changes the value behind it, and
// Erase or Clear makes it dangle.
const PrefsData::Value* PrefsData::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// Looks up by view first, so a key string is built only for a new entry. Overwriting may also
// change the type, for example from int to string.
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

// The getters do not convert between types: a key stored as float 2.0 gives the fallback here,
// just as a missing key does.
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

// The section records the type, so a float 2 comes back as a float and not as an int.
std::string PrefsData::ToJson() const {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    // JSON holds only UTF-8: other texts (and every entry with such a key) go
    // base64-encoded, key and value, so no byte is lost.
    nlohmann::json raw = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        // The JSON library throws when dumping a string that is not valid UTF-8, so each key and
        // text is checked before it goes into a plain section.
        bool plainKey = IsValidUtf8(key);
        if (auto* i = std::get_if<int>(&value); i && plainKey) ints[key] = *i;
        if (auto* f = std::get_if<float>(&value); f && plainKey) floats[key] = *f;
        if (auto* s = std::get_if<std::string>(&value)) {
            if (plainKey && IsValidUtf8(*s)) strings[key] = *s;
            else raw[ToBase64(key)] = ToBase64(*s);
        } else if (!plainKey) {
            Log::Warning("Storage: a number under a key that is not UTF-8 is not saved");
        }
    }
    nlohmann::json doc = {{"version", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
    if (!raw.empty()) doc["raw_strings"] = raw;
    return doc.dump(1, '\t') + "\n";
}

// On failure `error` is set and the partly filled table is dropped, so callers get either every
// entry or none.
std::optional<PrefsData> PrefsData::FromJson(std::string_view text, std::string& error) {
    nlohmann::json doc = engine::ParseOutsideJson<nlohmann::json>(text);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("version")) {
        error = "not a preferences object";
        return std::nullopt;
    }
    PrefsData data;
    // An absent section counts as fine, which lets documents without "raw_strings" load. The first
    // entry that `accept` refuses ends the walk, and the && chain below then skips the remaining
    // sections.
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
                  // A fraction such as 2.5 under "ints" fails the document, while "floats" takes
                  // any number, so a whole 3 there loads as 3.0f.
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
              }) &&
              section("raw_strings", [&](const std::string& k, const nlohmann::json& v) {
                  std::string key, value;
                  if (!v.is_string() || !FromBase64(k, key) || !FromBase64(v.get<std::string>(), value))
                      return false;
                  data.Set(key, std::move(value));
                  return true;
              });
    if (!ok) {
        error = "a section holds a value of the wrong kind";
        return std::nullopt;
    }
    return data;
}

// On a shared key the other table wins, type included; keys found only in this table stay.
void PrefsData::Overlay(const PrefsData& other) {
    for (const auto& [key, value] : other.values_) values_[key] = value;
}

namespace {
// Reads entries in document order and stops at the first damage. An entry is
// kept only once what follows it (the next key, the end of its section) was
// read whole, so a number cut short ("20" cut to "2") is never taken.
class SalvageReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit SalvageReader(PrefsData& out) : out_(out) {}
    // Kinds that no section stores are passed over by returning true; false would end the parse.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override {
        if (section_ == "ints") Hold(static_cast<int>(v));
        else if (section_ == "floats") Hold(static_cast<float>(v));
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        // The parser reports non-negative integers here. Capping them first keeps the later cast
        // to int in range: 3000000000 under "ints" is held as 2147483647.
        return number_integer(static_cast<number_integer_t>(std::min<number_unsigned_t>(v, 0x7fffffff)));
    }
    bool number_float(number_float_t v, const string_t&) override {
        if (section_ == "floats") Hold(static_cast<float>(v));
        return true;
    }
    bool string(string_t& v) override {
        std::string key, value;
        if (section_ == "strings") Hold(v);
        else if (section_ == "raw_strings" && FromBase64(key_, key) && FromBase64(v, value)) Hold(value, key);
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        // The root object is depth 1 and a section is depth 2, so the last key read at this moment
        // is the section's name. For {"ints":{"a":5}}, key_ is "ints" when the inner object opens,
        // and becomes "a" afterwards.
        if (++depth_ == 2) section_ = key_;
        return true;
    }
    bool key(string_t& k) override {
        // Reaching another key proves the entry before it was whole.
        Commit();
        key_ = k;
        return true;
    }
    bool end_object() override {
        // The last entry of a section has no key after it, so the closing brace confirms it.
        Commit();
        if (depth_-- == 2) section_.clear();
        return true;
    }
    bool start_array(std::size_t) override {
        ++depth_;
        // The name stays empty until another object opens at depth 2, so entries after an array in
        // the same section are skipped too.
        section_.clear();  // no section holds arrays
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    void Hold(PrefsData::Value v, std::string key = {}) {
        // Values nested deeper than a section's own entries are ignored.
        if (depth_ != 2) return;
        pendingKey_ = key.empty() ? key_ : std::move(key);
        pending_ = std::move(v);
    }
    void Commit() {
        if (pending_) out_.Set(pendingKey_, std::move(*pending_));
        // Without the reset, a later key or brace would store the same entry again with a
        // moved-from value.
        pending_.reset();
    }
    PrefsData& out_;
    std::string section_, key_, pendingKey_;
    std::optional<PrefsData::Value> pending_;
    int depth_ = 0;
};
}  // namespace

PrefsData PrefsData::Salvage(std::string_view text) {
    PrefsData data;
    if (!JsonDepthWithin(text)) return data;
    SalvageReader reader(data);
    // The result is ignored because a failed parse is expected here; entries committed before the
    // failure are already in `data`.
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    return data;
}

}  // namespace engine
