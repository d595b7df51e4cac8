/*
 * Converts between the text of a dictionary file and one table per line. Reading parses the lines
 * in order and stops at the first bad one; writing emits the tables in that same order, since only
 * its position tells which table a line holds. Parsed values keep their two-character line breaks,
 * which UnescapeDicText turns into real ones as a separate step.
 */
#include "database/DicFile.h"

#include <nlohmann/json.hpp>
#include "engine/base/JsonDepth.h"

const char* DicLineName(DicLine line) {
    switch (line) {
        case DicLine::StTexts: return "StTexts";
        case DicLine::DyTexts: return "DyTexts";
        case DicLine::DBTexts: return "DBTexts";
        case DicLine::TutorialScripts: return "TutorialScripts";
        case DicLine::CareerScripts: return "CareerScripts";
    }
    return "?";
}

bool ParseDicLine(std::string_view line, LangTable& out, std::string& error) {
    nlohmann::json doc = engine::ParseOutsideJson<nlohmann::json>(line, "dictionary line");
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_array()) {
        error = "not a JSON array";
        return false;
    }
    // Entries collect in a local table, so a failure halfway leaves the caller's out as it was.
    LangTable table;
    table.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        if (!e.is_object()) {
            error = "entry " + std::to_string(i) + " is not an object";
            return false;
        }
        auto name = e.find("Name");
        auto value = e.find("Value");
        if (name == e.end() || !name->is_string() || value == e.end() || !value->is_string()) {
            error = "entry " + std::to_string(i) + " lacks a text \"Name\" or \"Value\"";
            return false;
        }
        table.push_back({name->get<std::string>(), value->get<std::string>()});
    }
    out = std::move(table);
    return true;
}

std::string SerializeDicLine(const LangTable& table) {
    // Starting from an explicit array makes an empty table come out as "[]"; a default document
    // would be null.
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const auto& e : table) doc.push_back({{"Name", e.Name}, {"Value", e.Value}});
    // dump() escapes a line feed inside a value as \n, so the line stays one line.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

DicFileContent ParseDicFile(std::string_view text) {
    DicFileContent content;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The loop runs once more when the text ends in a line feed: "a\n" gives "a" and "", and the
    // blank one is dropped below.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.back().find_first_not_of(" \t\r") == std::string_view::npos) lines.pop_back();
    content.lineCount = static_cast<int>(lines.size());
    // Lines past the last known table count in lineCount but are not parsed.
    for (int i = 0; i < DicLineCount; ++i) {
        if (i >= content.lineCount) {
            content.problem = "the file has " + std::to_string(content.lineCount) + " lines, " +
                              DicLineName(static_cast<DicLine>(i)) + " (line " + std::to_string(i) + ") is missing";
            break;
        }
        LangTable table;
        std::string error;
        if (!ParseDicLine(lines[i], table, error)) {
            content.problem = "line " + std::to_string(i) + " (" + DicLineName(static_cast<DicLine>(i)) + "): " + error;
            break;
        }
        content.tables[i] = std::move(table);
    }
    return content;
}

std::string SerializeDicFile(const std::array<LangTable, DicLineCount>& tables) {
    std::string out;
    for (int i = 0; i < DicLineCount; ++i) {
        out += SerializeDicLine(tables[i]);
        out += '\n';
    }
    return out;
}

std::string UnescapeDicText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before a letter other than n, is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
