#pragma once
// Checks of a dictionary's content that the loader does not make: duplicate
// names, line feeds inside values, texts already in display form, and, for
// a right-to-left language, placeholders that shaping would break or read in
// the wrong order.
#include <string>
#include <vector>

#include "database/DicFile.h"

// "{0}", "{1}", ... and "#PLAYERNAME#"-style names, in order of appearance.
std::vector<std::string> DicPlaceholders(const std::string& text);

// One message per problem, each starting with the table and the entry's name.
std::vector<std::string> LintDicFile(const DicFileContent& content, bool rightToLeft);
