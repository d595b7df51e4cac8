#pragma once
// The one rule for player names, the same as the server's: every name the game
// stores, sends or shows goes through CleanName.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kNameMaxCodePoints = 20;

// Removes control characters (C0, DEL, C1, the line and paragraph separators),
// the bidirectional marks, embeddings, overrides and isolates (U+200E, U+200F,
// U+061C, U+202A-U+202E, U+2066-U+2069), the menus' separators : , ; " ' #
// and the backslash, and bytes that are not UTF-8; trims white space at both
// ends, then keeps at most kNameMaxCodePoints code points (and no space the
// cut leaves at the end).
std::string CleanName(std::string_view name);
// The white space CleanName trims from both ends of a name.
bool IsNameSpace(char32_t cp);
