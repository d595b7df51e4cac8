#pragma once
// Checks of a dictionary's content that the loader does not make: duplicate
// names, line feeds inside values, texts already in display form, and, for
// a right-to-left language, placeholders that shaping would break or read in
// the wrong order.
#include <string>
#include <string_view>
#include <vector>

#include "database/DicFile.h"

// "{0}", "{1}", ... and "#PLAYERNAME#"-style names, in order of appearance.
std::vector<std::string> DicPlaceholders(const std::string& text);

// One message per problem, each starting with the table and the entry's name.
std::vector<std::string> LintDicFile(const DicFileContent& content, bool rightToLeft);

// The keys the game's code asks for by itself: every Dic value (DyTexts) and
// the tutorial's texts (TutorialScripts). Other tables: none.
std::vector<std::string> CodeKeys(DicLine table);

// The texts a database text would look up in DBTexts: the translated fields
// of its sections (names, titles, descriptions, tips), trimmed, in file order,
// each once.
std::vector<std::string> DbTranslatedTexts(std::string_view dbText);

// Every "%key%" of a layout file (letters, digits, '_' and '.' between the signs).
std::vector<std::string> LayoutKeys(std::string_view layoutText);

// "<table> <key>: missing" (or ": empty") for each key without a usable text.
std::vector<std::string> MissingKeys(const DicFileContent& content, DicLine table, const std::vector<std::string>& keys);
