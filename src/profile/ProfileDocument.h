#pragma once
// The profile document: an ordered map from key to a value that is an integer,
// a real, a boolean or a text. It is what is saved, sent and received; its order
// is the order of the JSON object written.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using DocValue = std::variant<long long, double, bool, std::string>;

class ProfileDocument {
public:
    // Replaces the entry in place, or appends it.
    void Set(const std::string& key, DocValue value);
    const DocValue* Find(const std::string& key) const;
    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    size_t Size() const { return entries_.size(); }
    const std::vector<std::pair<std::string, DocValue>>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

    // One JSON object, no indentation, members in document order.
    std::string ToJson() const;
    // Copies every member of a JSON object whose name is already a key; other
    // members are dropped, keys are never added. Returns false (and leaves the
    // document unchanged) when the text is not a JSON object.
    bool MergeJson(const std::string& json, std::string* error = nullptr);

    // The value as text, the way the column readers parse it: 5 -> "5",
    // 2.5 -> "2.5", true -> "True", texts as they are.
    static std::string ValueText(const DocValue& value);

private:
    std::vector<std::pair<std::string, DocValue>> entries_;
};
