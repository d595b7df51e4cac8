#pragma once
// Right-to-left shaping: turns a text in logical order (what a translator or
// a player types) into display order, with every Arabic-script letter in its
// joined presentation form (isolated, initial, medial or final), so a label
// can draw the code points left to right without knowing about bidi.
//
// Rules of the display form:
//  - Each line (split at '\n') is its own paragraph; the lines keep their order.
//  - A line takes the direction of its first strong letter (right-to-left
//    when it has none). Begin a line with U+200F to force right-to-left.
//  - Brackets are mirrored in right-to-left runs, so "{0}" stays "{0}" and can
//    still be replaced after shaping.
//  - Combining marks follow their base letter.
//  - Invisible formatting characters are dropped: the U+FEFF filler left after
//    a lam-alef ligature, ZWNJ/ZWJ (their joining effect is already in the
//    chosen forms), and the bidi marks and embeddings.
//
// Shaping is not idempotent: shaping a display-form text reverses it again.
// IsDisplayForm() tells the two apart so callers can refuse to shape twice.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class DigitStyle {
    Western,      // 0-9 as written
    ArabicIndic,  // U+0660..U+0669
    Persian,      // U+06F0..U+06F9 (Eastern digits as written in Persian)
};

class RtlShaper {
public:
    // Eastern digits are the Persian forms.
    static std::string Shape(std::string_view logical, bool keepDiacritics, bool easternDigits);
    static std::string Shape(std::string_view logical, bool keepDiacritics, DigitStyle digits);
    static std::u32string Shape(std::u32string_view logical, bool keepDiacritics, DigitStyle digits);

    // True when the text contains Arabic presentation forms and no letter
    // that shaping would still turn into one: it is already in display order.
    static bool IsDisplayForm(std::u32string_view text);
    static bool IsDisplayForm(std::string_view text);

    // True when the text has a letter of a right-to-left script.
    static bool HasRtlLetters(std::u32string_view text);

    // An Arabic letter that shaping maps to a presentation form.
    static bool IsShapeableLetter(char32_t c);
    static bool IsPresentationForm(char32_t c);
    // Harakat and the other Arabic combining marks that Shape can remove.
    static bool IsDiacritic(char32_t c);

    // How many times Shape was handed a text already in display form (it is
    // shaped anyway; callers guard). Tests use it to prove a path shapes once.
    static std::size_t DisplayFormInputs();
    static void ResetCounters();
};

}  // namespace engine
