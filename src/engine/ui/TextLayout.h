#pragma once
// Line breaking of display-order text. Labels never reorder: the text arrives
// in display order (right-to-left text already shaped and reordered), so a
// line of it is drawn left to right as it is. Only the choice of where lines
// break depends on the direction: right-to-left text is filled from its end
// (its logical start), so the first line shown is the one a reader starts with.
// U+FEFF (left behind after lam-alef ligatures), the other zero-width format
// characters (joiners, direction marks: their work is done once the text is
// shaped) and carriage returns are dropped.
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

enum class WrapDirection { Auto, LeftToRight, RightToLeft };

struct TextLine {
    std::size_t first = 0, count = 0;  // into TextLayoutResult::chars
    float width = 0.f;
};

struct TextLayoutResult {
    std::vector<char32_t> chars;  // the drawable code points (line feeds kept, never drawn)
    std::vector<float> advances;  // per char
    std::vector<TextLine> lines;  // top to bottom
    float width = 0.f;            // widest line
};

// U+FEFF, U+200B-U+200F, U+202A-U+202E, U+2060-U+2069, soft hyphen, CR.
bool IsInvisibleFormatChar(char32_t cp);
// Arabic, Hebrew and their presentation forms.
bool IsRightToLeftChar(char32_t cp);
bool HasRightToLeftChars(const std::vector<char32_t>& chars);

// maxWidth <= 0: lines break only at line feeds.
TextLayoutResult LayoutText(std::string_view utf8, float maxWidth, WrapDirection direction,
                            const std::function<float(char32_t)>& advance);

}  // namespace engine
