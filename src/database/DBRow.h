#pragma once
// One row of a database section, split at "," (no quoting, empty fields kept),
// read field by field by one record type. Numbers use "." whatever the locale.
// Every failure throws DBError naming the record type and the column.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class DBRow {
public:
    DBRow(std::string_view row, const char* typeName);

    std::size_t Count() const { return fields_.size(); }
    // Fewer fields than `count` fail the load; more are accepted with the
    // notice "<Type>: Newer Version on Server" (newer data on an older build).
    void Need(std::size_t count) const;
    void Require(std::size_t count) const;
    void NoticeExtra(std::size_t count) const;

    std::string Raw(std::size_t i) const;         // as written, not trimmed
    std::string Text(std::size_t i) const;        // trimmed
    std::string Translated(std::size_t i) const;  // trimmed, then GameDic::db
    int Int(std::size_t i) const;
    float Float(std::size_t i) const;
    bool Bool(std::size_t i) const;

    [[noreturn]] void Fail(const std::string& what) const;

private:
    std::string_view Field(std::size_t i) const;

    std::vector<std::string_view> fields_;
    const char* type_;
};

// Text helpers shared by the loader.
std::string_view DBTrim(std::string_view text);
std::vector<std::string_view> DBSplit(std::string_view text, char separator);
bool DBParseInt(std::string_view text, int& out);
bool DBParseFloat(std::string_view text, float& out);
bool DBParseBool(std::string_view text, bool& out);
