#pragma once
// One row of a database section, split at "," (no quoting, empty fields kept),
// read field by field by one record type. Numbers use "." whatever the locale.
// Every failure throws DBError naming the record type and the column.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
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

// How a column's text is taken: trimmed, as written, trimmed and translated,
// or (for a real member) a whole number.
enum class DBCell { Trimmed, Raw, Translated, Whole };

// One column of a record: its index in the row and the member it fills. The
// member's type says how the text parses (DBReadCell below, or an overload
// next to the member's own type).
template <class Record, class T>
struct DBColumn {
    std::size_t index;
    T Record::*member;
    DBCell cell;
    constexpr DBColumn(std::size_t i, T Record::*m, DBCell c = DBCell::Trimmed) : index(i), member(m), cell(c) {}
};

inline void DBReadCell(const DBRow& r, std::size_t i, DBCell, int& out) { out = r.Int(i); }
inline void DBReadCell(const DBRow& r, std::size_t i, DBCell, bool& out) { out = r.Bool(i); }
inline void DBReadCell(const DBRow& r, std::size_t i, DBCell cell, float& out) {
    out = cell == DBCell::Whole ? float(r.Int(i)) : r.Float(i);
}
inline void DBReadCell(const DBRow& r, std::size_t i, DBCell cell, std::string& out) {
    out = cell == DBCell::Raw ? r.Raw(i) : cell == DBCell::Translated ? r.Translated(i) : r.Text(i);
}

// Reads the columns into `out` in table order, once the row is known to reach
// the last one (a longer row gets the newer-version notice).
template <class Record, class... Columns>
void DBReadColumns(const DBRow& r, Record& out, const std::tuple<Columns...>& columns) {
    std::apply(
        [&](const auto&... c) {
            r.Need(std::max({c.index + 1 ...}));
            (DBReadCell(r, c.index, c.cell, out.*c.member), ...);
        },
        columns);
}

template <class Record, class... Columns>
Record DBReadRecord(std::string_view row, const char* typeName, const std::tuple<Columns...>& columns) {
    Record out;
    DBReadColumns(DBRow(row, typeName), out, columns);
    return out;
}
