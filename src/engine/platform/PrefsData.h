#pragma once
// The in-memory table behind both preference stores, with its JSON form.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PrefsData {
public:
    using Value = std::variant<int, float, std::string>;

    bool Has(std::string_view key) const;
    const Value* Find(std::string_view key) const;
    void Set(std::string_view key, Value value);
    bool Erase(std::string_view key);
    void Clear();
    bool Empty() const { return values_.empty(); }
    std::size_t Size() const { return values_.size(); }

    int GetInt(std::string_view key, int fallback) const;
    float GetFloat(std::string_view key, float fallback) const;
    std::string GetString(std::string_view key, std::string_view fallback) const;

    // {"version":1,"ints":{..},"floats":{..},"strings":{..}}
    std::string ToJson() const;
    // Empty optional when the text is not a preferences document; `error` says why.
    static std::optional<PrefsData> FromJson(std::string_view text, std::string& error);
    // What can still be read from a damaged (cut short, partly overwritten)
    // preferences text: every whole entry of a section before the damage.
    static PrefsData Salvage(std::string_view text);
    // Copies every entry of `other` over this table's.
    void Overlay(const PrefsData& other);

private:
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
