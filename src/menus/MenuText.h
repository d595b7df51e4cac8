#pragma once
// Text helpers of the menus: time formats, the right-to-left fix of texts
// built at run time, the clean-up of typed names, number formats.
#include <string>

namespace MenuText {
// Persian words, passed through LangFix; t <= 0 gives LangFix(zeroString).
std::string TimeToString(long long seconds, const std::string& zeroString);
// "1d 1h", "01:02", "00:59"; t <= 0 gives zeroString unchanged.
std::string TimeToStringEn(long long seconds, const std::string& zeroString);
// Display order for a text built at run time (names, numbers, joined texts).
// Never for a dictionary look-up: those are in display order already.
std::string LangFix(const std::string& text);
// Removes line feeds and : , ; " ' # (names typed by the player).
std::string Unmark(const std::string& text);
// The text with the character at index replaced (out of range: unchanged).
std::string ReplaceAt(const std::string& input, std::size_t index, char newChar);
// 1234567 -> "1,234,567".
std::string Thousands(long long value);
// Replaces every line feed with a space.
std::string OneLine(std::string text);
}  // namespace MenuText
