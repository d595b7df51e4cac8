/*
 * Checks parsed dictionary tables and works out which keys they should contain. LintDicFile goes
 * through the tables and collects messages instead of stopping at the first problem. Three other
 * functions gather keys from the code's own lists, a database text and a layout text, and
 * MissingKeys compares such a list with one table. Only constant patterns and tables persist
 * between calls, so the order of calls does not matter.
 */
#include "database/DicLint.h"

#include <regex>
#include <map>
#include <set>

#include "database/LangEnums.h"

#include "engine/text/RtlShaper.h"
#include "engine/text/Utf32.h"

std::vector<std::string> DicPlaceholders(const std::string& text) {
    // Static because building a std::regex is costly and CheckShapedLine comes here twice per
    // line. "#PLAYERNAME#" matches, but "#NAME#" does not: at least one capital must stand before
    // NAME.
    static const std::regex re(R"(\{[0-9]+\}|#[A-Z]+NAME#)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

namespace {
// In display order a right-to-left line is read from its right end, so the
// placeholders of each line must appear in reverse of their logical order.
void CheckShapedLine(const std::string& where, const std::string& logical, std::vector<std::string>& problems) {
    const std::string display = engine::RtlShaper::Shape(logical, true, false);
    const auto before = DicPlaceholders(logical);
    const auto after = DicPlaceholders(display);
    // Counts are compared first, since a placeholder that shaping breaks up no longer matches the
    // pattern and the order would mean nothing.
    if (after.size() != before.size()) {
        problems.push_back(where + ": a placeholder does not survive shaping");
        return;
    }
    // A single placeholder cannot be out of order, and a line without right-to-left letters is not
    // expected to be reversed.
    if (before.size() < 2 || !engine::RtlShaper::HasRtlLetters(engine::text::DecodeUtf8(logical))) return;
    // With "{0}" before "{1}" in the logical text, the shaped text must show "{1}" before "{0}".
    if (std::vector<std::string>(before.rbegin(), before.rend()) != after)
        problems.push_back(where + ": placeholders read in the wrong order once shaped; put a word between them");
}
}  // namespace

std::vector<std::string> LintDicFile(const DicFileContent& content, bool rightToLeft) {
    std::vector<std::string> problems;
    for (int t = 0; t < DicLineCount; ++t) {
        // A table whose line was not parsed has no value and is passed over without a message.
        if (!content.tables[t]) continue;
        const std::string table = DicLineName(static_cast<DicLine>(t));
        // The set is new for each table, so one name used in two tables is no duplicate.
        std::set<std::string> names;
        for (const auto& e : *content.tables[t]) {
            const std::string where = table + " " + e.Name;
            if (!names.insert(e.Name).second) problems.push_back(where + ": duplicate name (the first entry is used)");
            if (e.Value.find('\n') != std::string::npos)
                problems.push_back(where + ": a raw line feed in the value; write \\\\n in the file");
            if (engine::RtlShaper::IsDisplayForm(e.Value))
                problems.push_back(where + ": the value is already in display form; write it in logical order");
            if (!rightToLeft) continue;
            // Line breaks are resolved first because the reversed order holds within one displayed
            // line, not across the whole value.
            const std::string value = UnescapeDicText(e.Value);
            std::size_t start = 0;
            while (start <= value.size()) {
                std::size_t end = value.find('\n', start);
                if (end == std::string::npos) end = value.size();
                CheckShapedLine(where, value.substr(start, end - start), problems);
                start = end + 1;
            }
        }
    }
    return problems;
}

// DicKey already returns the form that GameDic::tr looks up, so only the script names are wrapped
// in percent signs here. StTexts and DBTexts give an empty list.
std::vector<std::string> CodeKeys(DicLine table) {
    std::vector<std::string> keys;
    if (table == DicLine::DyTexts) {
        for (int i = 0; i < DicCount; ++i) keys.push_back(DicKey(static_cast<Dic>(i)));
    } else if (table == DicLine::TutorialScripts) {
        for (const char* k : {"tut_1", "tut_1.1", "tut_2", "tut_2.1", "tut_2.2", "tut_3", "tut_4", "tut_5", "tut_6",
                              "tut_7", "tut_8", "tut_obj_1", "tut_obj_2", "tut_obj_3", "tut_obj_4"})
            keys.push_back("%" + std::string(k) + "%");
    } else if (table == DicLine::CareerScripts) {
        for (const char* k : {"david_name", "ground_name", "kevil_name", "admiral_name"})
            keys.push_back("%" + std::string(k) + "%");
    }
    return keys;
}

namespace {
std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}
}  // namespace

// Goes through the lines with a little state: a "#" line selects the columns of its section, or
// none; the next line that is not empty is skipped as the title row; the lines after it supply
// texts until another "#" line.
std::vector<std::string> DbTranslatedTexts(std::string_view dbText) {
    // Section -> translated columns; -1 is the whole row.
    static const std::map<std::string, std::vector<int>, std::less<>> kColumns = {
        {"Game Info", {0}},       {"Default Client", {0}}, {"Fighters", {1}},     {"Missiles", {1}},
        {"Ground Units", {1}},    {"Career Missions", {1}}, {"Endless Missions", {1}}, {"Operations", {1, 2}},
        {"Leagues", {1}},         {"Gold", {1, 2}},        {"Spin Coupon", {1, 2}}, {"Special Packs", {1}},
        {"Tip Of The Day", {-1}}, {"Our Games", {0}},
    };
    std::vector<std::string> out;
    std::set<std::string> seen;
    std::set<std::string> sectionsDone;
    const std::vector<int>* columns = nullptr;
    bool titleSkipped = false;
    std::size_t start = 0;
    while (start <= dbText.size()) {
        std::size_t end = dbText.find('\n', start);
        if (end == std::string_view::npos) end = dbText.size();
        const std::string_view line = dbText.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() == '#') {
            // The first occurrence of a section is the one the loader reads.
            auto it = kColumns.find(line.substr(1));
            // For a repeated section the insert reports false, so columns becomes null and its
            // rows are ignored, as they are for a section outside the map.
            columns = (it != kColumns.end() && sectionsDone.insert(it->first).second) ? &it->second : nullptr;
            titleSkipped = false;
            continue;
        }
        if (!columns) continue;
        if (!titleSkipped) {
            titleSkipped = true;
            continue;
        }
        const std::string row = Trim(line);
        std::vector<std::string> fields;
        std::size_t f = 0;
        while (true) {
            // Empty fields are kept, otherwise the later columns would shift and the numbers in
            // the map would point at the wrong ones.
            std::size_t comma = row.find(',', f);
            fields.push_back(Trim(std::string_view(row).substr(f, comma == std::string::npos ? std::string::npos : comma - f)));
            if (comma == std::string::npos) break;
            f = comma + 1;
        }
        for (int c : *columns) {
            // Column -1 takes the whole row, so a comma does not cut a tip short. In an
            // "Operations" row "3, Storm, Hold on", columns 1 and 2 give "Storm" and "Hold on". A
            // column past the end gives an empty text, which is dropped.
            std::string text = c < 0 ? row : (c < int(fields.size()) ? fields[c] : std::string());
            if (!text.empty() && seen.insert(text).second) out.push_back(text);
        }
    }
    return out;
}

std::vector<std::string> LayoutKeys(std::string_view layoutText) {
    // Matches do not overlap: "%a%b%" yields only "%a%", because that match uses up the middle
    // sign.
    static const std::regex re(R"(%[A-Za-z0-9_.]+%)");
    std::vector<std::string> out;
    std::set<std::string> seen;
    // std::sregex_iterator works on std::string iterators, so the view is copied, and the copy
    // must live until the loop ends.
    const std::string text(layoutText);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        if (seen.insert(it->str()).second) out.push_back(it->str());
    return out;
}

std::vector<std::string> MissingKeys(const DicFileContent& content, DicLine table, const std::vector<std::string>& keys) {
    // emplace keeps the first of several entries with one name. If the table was not parsed the
    // map stays empty and each key is reported as missing.
    std::map<std::string, std::string> entries;
    if (const auto& t = content.tables[static_cast<int>(table)])
        for (const auto& e : *t) entries.emplace(e.Name, e.Value);
    std::vector<std::string> out;
    for (const auto& k : keys) {
        auto it = entries.find(k);
        if (it == entries.end())
            out.push_back(std::string(DicLineName(table)) + " " + k + ": missing");
        else if (it->second.empty() && table != DicLine::StTexts)
            out.push_back(std::string(DicLineName(table)) + " " + k + ": empty");
    }
    return out;
}
