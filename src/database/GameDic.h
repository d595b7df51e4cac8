#pragma once
// Localized texts by key. This holds the database-text table and its look-up;
// the dictionaries of the languages fill DBTexts when a language is loaded.
#include <string>
#include <string_view>
#include <unordered_map>

class GameDic {
public:
    // Database texts of the current language: the text found in the database
    // is the key. The first entry of a dictionary wins (fill with emplace).
    static std::unordered_map<std::string, std::string> DBTexts;

    // The text of a translated database field: the language's non-empty text
    // under `str`, with each backslash-n turned into a line feed; otherwise
    // `str` itself, so an untranslated text shows as written.
    static std::string db(const std::string& str);

    // Turns each two-character sequence backslash-n into a line feed.
    static std::string Unescape(std::string_view text);
};
