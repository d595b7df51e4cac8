#pragma once
// The UTF-8 pieces every library shares: the encoder behind the text
// library's and the interface's helpers, and the strict check used before a
// text is stored or encrypted.
#include <string>
#include <string_view>

namespace engine {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// What NextUtf8 gives for a byte that does not start a well-formed sequence.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
// The code point at s[i] (i < s.size()), strictly decoded, and i moved past
// it; kNotUtf8 and i moved past one byte when the bytes there are not UTF-8.
char32_t NextUtf8(std::string_view s, std::size_t& i);

// Appends one code point; the caller decides what to do with values that are
// not characters.
inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace engine
