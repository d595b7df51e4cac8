/*
 * Splits text into lines to fit a width and measures them. LayoutText drops invisible characters,
 * asks the caller's function for the advances, and cuts the text at line feeds; Wrap then breaks
 * each paragraph in reading order, and the resulting ranges are turned back into positions in the
 * display-order characters. Reading order is just a reversed index list for right-to-left text, so
 * one breaking loop serves both directions.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Utf8.h"

namespace engine {

bool IsRightToLeftChar(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

bool HasRightToLeftChars(const std::vector<char32_t>& chars) {
    for (char32_t c : chars)
        if (IsRightToLeftChar(c)) return true;
    return false;
}

bool IsInvisibleFormatChar(char32_t c) {
    return c == 0xFEFF || c == U'\r' || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0x00AD;
}

namespace {
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x00A0; }

// Greedy breaking of one paragraph, walked in reading order: order[k] is the
// index (into chars) of the k-th character read. Returns [start, end) ranges in k.
std::vector<std::pair<std::size_t, std::size_t>> Wrap(const std::vector<std::size_t>& order,
                                                      const std::vector<char32_t>& chars,
                                                      const std::vector<float>& adv, float maxWidth) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t n = order.size(), start = 0;
    float width = 0.f;
    std::ptrdiff_t lastSpace = -1;
    for (std::size_t k = 0; k < n; ++k) {
        char32_t c = chars[order[k]];
        float w = adv[order[k]];
        // A space never starts a new line itself, so trailing spaces may run past the limit.
        if (IsSpace(c)) {
            lastSpace = std::ptrdiff_t(k);
            width += w;
            continue;
        }
        // With advances of 10 and a limit of 50, "abc def" overflows at e: the ranges are [0, 3)
        // and [4, 7), and the width restarts from d. The k > start test lets a character wider
        // than the limit still take a line, so the loop moves on.
        if (maxWidth > 0 && width + w > maxWidth && k > start) {
            std::size_t end = k;
            std::size_t next = k;
            if (lastSpace >= std::ptrdiff_t(start)) {
                end = std::size_t(lastSpace);
                next = std::size_t(lastSpace) + 1;
                // Spaces before the break point belong to neither line.
                while (end > start && IsSpace(chars[order[end - 1]])) --end;
            }
            out.emplace_back(start, end);
            start = next;
            lastSpace = -1;
            width = 0.f;
            // The characters after the break were counted on the old line and are measured again
            // for the new one.
            for (std::size_t j = start; j < k; ++j) width += adv[order[j]];
        }
        width += w;
    }
    out.emplace_back(start, n);
    return out;
}
}  // namespace

TextLayoutResult LayoutText(std::string_view utf8, float maxWidth, WrapDirection direction,
                            const std::function<float(char32_t)>& advance) {
    TextLayoutResult r;
    for (char32_t c : utf8::Decode(utf8))
        if (!IsInvisibleFormatChar(c)) r.chars.push_back(c);
    r.advances.resize(r.chars.size());
    for (std::size_t i = 0; i < r.chars.size(); ++i) r.advances[i] = r.chars[i] == U'\n' ? 0.f : advance(r.chars[i]);
    bool rtl = direction == WrapDirection::RightToLeft ||
               (direction == WrapDirection::Auto && HasRightToLeftChars(r.chars));
    std::size_t p = 0;
    // The test includes the end position, so empty text gives one empty line and a final line feed
    // gives an empty last line.
    while (p <= r.chars.size()) {
        std::size_t e = p;
        while (e < r.chars.size() && r.chars[e] != U'\n') ++e;
        std::size_t len = e - p;
        std::vector<std::size_t> order(len);
        for (std::size_t k = 0; k < len; ++k) order[k] = rtl ? e - 1 - k : p + k;
        for (auto [a, b] : Wrap(order, r.chars, r.advances, maxWidth)) {
            // Back to display order: a reversed range [a, b) is [e - b, e - a).
            std::size_t first = rtl ? e - b : p + a;
            TextLine line{first, b - a, 0.f};
            for (std::size_t i = first; i < first + line.count; ++i) line.width += r.advances[i];
            r.width = std::max(r.width, line.width);
            r.lines.push_back(line);
        }
        p = e + 1;
    }
    return r;
}

}  // namespace engine
