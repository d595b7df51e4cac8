#pragma once
// The dictionary file of a language ("Dic{code}.txt"): five lines separated by
// line feeds, each a JSON array of {"Name": text, "Value": text}, in the order
// of DicLine. Values are in logical order (as a translator types them); a
// two-character backslash-n stands for a line break, so no raw line feed is
// ever inside a value.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LangText {
    std::string Name;   // the key
    std::string Value;  // the text; empty gives no translation
};
using LangTable = std::vector<LangText>;

enum class DicLine { StTexts = 0, DyTexts = 1, DBTexts = 2, TutorialScripts = 3, CareerScripts = 4 };
inline constexpr int DicLineCount = 5;
const char* DicLineName(DicLine line);

// One line: false with a message naming the entry when it is not a JSON array
// of objects with text members "Name" and "Value" (other members are ignored).
bool ParseDicLine(std::string_view line, LangTable& out, std::string& error);
std::string SerializeDicLine(const LangTable& table);

struct DicFileContent {
    // A table per line that parsed, in file order; parsing stops at the first
    // bad line, so the tables after it stay empty (the caller keeps its own).
    std::array<std::optional<LangTable>, DicLineCount> tables;
    int lineCount = 0;        // lines found (trailing empty lines not counted)
    std::string problem;      // first failure, empty when every line parsed
};
DicFileContent ParseDicFile(std::string_view text);

std::string SerializeDicFile(const std::array<LangTable, DicLineCount>& tables);

// Turns each two-character sequence backslash-n into a line feed.
std::string UnescapeDicText(std::string_view text);
