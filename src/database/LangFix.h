#pragma once
// The display fix of texts built at run time (player names, joined texts,
// time words): for Persian and Arabic it applies the game's character
// substitutions and shapes the text into display order; any other language,
// or no language, returns the text unchanged.
//
// Never hand it a dictionary look-up result: those are in display order
// already. A text that is already in display form is returned unchanged and
// reported once in the log, so a double fix never garbles a screen.
#include <optional>
#include <string>
#include <string_view>

#include "database/LangEnums.h"

std::string LangFixText(std::string_view text, std::optional<EnumLangs> lang);
// With the selected language (GameDic::Lang).
std::string LangFixText(std::string_view text);
