/*
 * Cleans a player name in one pass over its code points, then narrows a window over the kept ones
 * and encodes that window again. Removal comes before trimming, so ": Ali" loses the colon and
 * then the space it was hiding.
 */
#include "database/NameRules.h"

#include <vector>

#include "engine/base/Utf8Codec.h"

namespace {
// Applies anywhere in the name: a tab is below 0x20, so "a", tab, "b" becomes "ab".
bool Removed(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return true;
    if (cp == 0x200E || cp == 0x200F || cp == 0x061C || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069))
        return true;
    switch (cp) {
        case ':':
        case ',':
        case ';':
        case '"':
        case '\'':
        case '#':
        case '\\': return true;
        default: return false;
    }
}

}  // namespace

bool IsNameSpace(char32_t cp) {
    return cp == ' ' || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000 || cp == 0xFEFF;
}

std::string CleanName(std::string_view name) {
    std::vector<char32_t> kept;
    for (std::size_t i = 0; i < name.size();) {
        // NextUtf8 moves i on; the loop has no step of its own.
        const char32_t cp = engine::NextUtf8(name, i);
        if (cp != engine::kNotUtf8 && !Removed(cp)) kept.push_back(cp);
    }
    std::size_t first = 0, last = kept.size();
    while (first < last && IsNameSpace(kept[first])) ++first;
    while (last > first && IsNameSpace(kept[last - 1])) --last;
    // Counts code points, not bytes: 20 Persian letters stay whole at 40 bytes. With first 1 and
    // last 25, last becomes 21.
    if (last - first > kNameMaxCodePoints) last = first + kNameMaxCodePoints;
    while (last > first && IsNameSpace(kept[last - 1])) --last;  // a cut can end on a space
    std::string out;
    for (std::size_t k = first; k < last; ++k) engine::AppendUtf8(out, kept[k]);
    return out;
}
