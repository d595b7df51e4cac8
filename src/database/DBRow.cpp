/*
 * Splits a comma-separated row once, on construction, and turns its columns into typed values on
 * request. The typed readers fetch a column through Field, hand it to the free parse functions and
 * throw through Fail when the text does not fit. The parse functions only return false, which
 * leaves the reaction to their caller. The fields are views into the caller's text, so that text
 * must outlive the row.
 */
#include "database/DBRow.h"

#include <charconv>
#include <cmath>

#include "database/DBError.h"
#include "database/GameDic.h"
#include "engine/base/Log.h"

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// from_chars takes no leading "+", which the invariant culture allows.
std::string_view DropPlus(std::string_view text) {
    // A second sign keeps the plus in place: "+5" becomes "5", but "+-5" stays as it is and fails
    // to parse instead of turning into -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}
}  // namespace

std::string_view DBTrim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Gives one part more than there are separators: "a,,b" yields "a", "" and "b", and an empty text
// yields one empty part, so the result is never empty.
std::vector<std::string_view> DBSplit(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool DBParseInt(std::string_view text, int& out) {
    text = DropPlus(DBTrim(text));
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check refuses leftover text such as the ".5" of "1.5". By then out may already hold
    // the 1, so callers must not use it after a false.
    return ec == std::errc() && end == text.data() + text.size();
}

bool DBParseFloat(std::string_view text, float& out) {
    text = DropPlus(DBTrim(text));
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // Infinities and NaN would poison every formula that reads the value.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool DBParseBool(std::string_view text, bool& out) {
    text = DBTrim(text);
    if (EqualsNoCase(text, "true")) {
        out = true;
        return true;
    }
    if (EqualsNoCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

// The type name is kept as a pointer, so it must stay valid as long as the row.
DBRow::DBRow(std::string_view row, const char* typeName) : fields_(DBSplit(row, ',')), type_(typeName) {}

void DBRow::Fail(const std::string& what) const { throw DBError(std::string(type_) + ": " + what); }

void DBRow::Require(std::size_t count) const {
    if (fields_.size() < count)
        Fail(std::to_string(fields_.size()) + " columns where " + std::to_string(count) + " are needed");
}

void DBRow::NoticeExtra(std::size_t count) const {
    if (fields_.size() > count) engine::Log::Info(std::string(type_) + ": Newer Version on Server");
}

void DBRow::Need(std::size_t count) const {
    Require(count);
    NoticeExtra(count);
}

std::string_view DBRow::Field(std::size_t i) const {
    // Require always throws here, because the size is at most i, so the access below stays in
    // range.
    if (i >= fields_.size()) Require(i + 1);
    return fields_[i];
}

std::string DBRow::Raw(std::size_t i) const { return std::string(Field(i)); }
std::string DBRow::Text(std::size_t i) const { return std::string(DBTrim(Field(i))); }
std::string DBRow::Translated(std::size_t i) const { return GameDic::db(Text(i)); }

int DBRow::Int(std::size_t i) const {
    int v = 0;
    if (!DBParseInt(Field(i), v)) Fail("column " + std::to_string(i) + " '" + Text(i) + "' is not an integer");
    return v;
}

float DBRow::Float(std::size_t i) const {
    float v = 0;
    if (!DBParseFloat(Field(i), v)) Fail("column " + std::to_string(i) + " '" + Text(i) + "' is not a number");
    return v;
}

bool DBRow::Bool(std::size_t i) const {
    bool v = false;
    if (!DBParseBool(Field(i), v)) Fail("column " + std::to_string(i) + " '" + Text(i) + "' is not True or False");
    return v;
}
