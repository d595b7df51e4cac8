/*
 * Walks UTF-8 text one code point at a time through Next, which decoding, counting, prefixing and
 * deleting the last character share, so they agree on where a character ends.
 */
#include "engine/ui/Utf8.h"

#include "engine/base/Utf8Codec.h"

namespace engine::utf8 {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at i and advances i past it.
char32_t Next(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end of the text is
    // rejected before reading past it.
    if (extra < 0 || i + std::size_t(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the lead byte's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return cp;
}
}  // namespace

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(Next(text, i));
    return out;
}

void Append(std::string& out, char32_t cp) { AppendUtf8(out, cp); }

std::string Encode(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t c : cps) Append(out, c);
    return out;
}

std::size_t Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) Next(text, i);
    return n;
}

bool PopBack(std::string& text) {
    if (text.empty()) return false;
    std::size_t i = text.size() - 1;
    // Step back over continuation bytes, at most three, to the lead byte.
    int steps = 0;
    while (i > 0 && steps < 3 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        --i;
        ++steps;
    }
    std::size_t j = i;
    // Decoding again from the lead shows whether the sequence reaches the end: C3 A9 does and goes
    // whole, while a truncated E2 82 loses only the 82.
    Next(text, j);
    // A lone continuation byte (malformed) goes alone.
    text.erase(j == text.size() ? i : text.size() - 1);
    return true;
}

// Cuts the original bytes, so malformed ones are kept rather than replaced.
std::string Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) Next(text, i);
    return std::string(text.substr(0, i));
}

}  // namespace engine::utf8
