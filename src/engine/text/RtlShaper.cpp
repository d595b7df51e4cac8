/*
 * Turns logical-order text into display order with FriBidi, one line at a time. Shape strips
 * diacritics on request and gathers code points up to each newline; ShapeParagraph then resolves
 * directions, picks joined forms and reorders; only afterwards are invisible controls dropped and
 * digits converted. The UTF-8 overloads decode, run the UTF-32 version and encode again. The
 * classification helpers keep no state beyond a lazily built letter table, while Shape also bumps
 * a shared atomic counter.
 */
#include "engine/text/RtlShaper.h"

#include <fribidi.h>

#include <array>
#include <atomic>
#include <vector>

#include "engine/base/Log.h"
#include "engine/text/Utf32.h"

namespace engine {

namespace {

std::atomic<std::size_t> gDisplayFormInputs{0};

// Applied to the shaped output, not the input: the joining and bidi steps must still see ZWNJ, ZWJ
// and the direction marks to be influenced by them.
bool IsDroppedControl(char32_t c) {
    return c == 0xFEFF || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

// Letters FriBidi gives presentation forms to: found once by shaping each
// candidate alone, so the table always matches the library in use.
const std::array<bool, 0x100>& ShapeableTable() {
    // Built on the first call; C++ guarantees that concurrent first callers wait for one
    // initialisation. Index 0 stands for U+0600.
    static const std::array<bool, 0x100> table = [] {
        std::array<bool, 0x100> t{};
        for (char32_t c = 0x0600; c < 0x0700; ++c) {
            FriBidiChar ch = c;
            FriBidiCharType type = fribidi_get_bidi_type(ch);
            // Level 1 is odd, which means right-to-left to FriBidi; level 0 is left-to-right.
            FriBidiLevel level = FRIBIDI_IS_RTL(type) ? 1 : 0;
            FriBidiArabicProp prop = fribidi_get_joining_type(ch);
            fribidi_join_arabic(&type, 1, &level, &prop);
            fribidi_shape(FRIBIDI_FLAGS_ARABIC, &level, 1, &prop, &ch);
            t[c - 0x0600] = ch != c;
        }
        return t;
    }();
    return table;
}

// Shifts an ASCII digit into the chosen block and passes everything else through: '7' in Persian
// style gives 0x06F0 + 7 = U+06F7.
char32_t ConvertDigit(char32_t c, DigitStyle style) {
    if (c < U'0' || c > U'9' || style == DigitStyle::Western) return c;
    return (style == DigitStyle::Persian ? 0x06F0 : 0x0660) + (c - U'0');
}

// Expects a single line without its newline. Both failure paths return the untouched input, not
// the partly processed buffer.
std::u32string ShapeParagraph(std::u32string_view line) {
    const auto len = static_cast<FriBidiStrIndex>(line.size());
    if (len == 0) return {};
    std::vector<FriBidiChar> str(line.begin(), line.end());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size());
    std::vector<FriBidiArabicProp> props(line.size());

    fribidi_get_bidi_types(str.data(), len, types.data());
    fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
    // Read and written by the next call: it goes in as a weak right-to-left preference and comes
    // out as the resolved direction, which the reorder step needs.
    FriBidiParType base = FRIBIDI_PAR_WRTL;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data())) {
        Log::Error("RtlShaper: bidi levels could not be computed; the text is left as written");
        return std::u32string(line);
    }
    fribidi_get_joining_types(str.data(), len, props.data());
    // Joining depends on logical neighbours, so forms are chosen and brackets mirrored before the
    // reorder moves anything.
    fribidi_join_arabic(types.data(), len, levels.data(), props.data());
    fribidi_shape(FRIBIDI_FLAGS_ARABIC | FRIBIDI_FLAG_SHAPE_MIRRORING, levels.data(), len, props.data(), str.data());
    if (!fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), len, 0, base, levels.data(), str.data(),
                              nullptr)) {
        Log::Error("RtlShaper: reordering failed; the text is left as written");
        return std::u32string(line);
    }
    return std::u32string(str.begin(), str.end());
}

}  // namespace

// The range test must come first, as it keeps the index inside the 256 entries.
bool RtlShaper::IsShapeableLetter(char32_t c) { return c >= 0x0600 && c < 0x0700 && ShapeableTable()[c - 0x0600]; }

bool RtlShaper::IsPresentationForm(char32_t c) {
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

bool RtlShaper::IsDiacritic(char32_t c) {
    // Harakat, tanwin, shadda, sukun and the small marks; the hamza and madda
    // marks (U+0653..U+0655) stay because they change the letter.
    return (c >= 0x064B && c <= 0x0652) || (c >= 0x0656 && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

bool RtlShaper::HasRtlLetters(std::u32string_view text) {
    // The letter test excludes explicit embedding controls such as U+202B, which FriBidi also
    // flags as right-to-left.
    for (char32_t c : text)
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c)) && FRIBIDI_IS_LETTER(fribidi_get_bidi_type(c))) return true;
    return false;
}

// One shapeable letter settles the answer as false, even among presentation forms. Text with
// neither kind, including empty text, is also false.
bool RtlShaper::IsDisplayForm(std::u32string_view text) {
    bool forms = false;
    for (char32_t c : text) {
        if (IsShapeableLetter(c)) return false;
        forms = forms || IsPresentationForm(c);
    }
    return forms;
}

bool RtlShaper::IsDisplayForm(std::string_view text) { return IsDisplayForm(text::DecodeUtf8(text)); }

std::u32string RtlShaper::Shape(std::u32string_view logical, bool keepDiacritics, DigitStyle digits) {
    if (IsDisplayForm(logical)) ++gDisplayFormInputs;
    std::u32string out;
    out.reserve(logical.size());
    std::u32string line;
    auto flush = [&] {
        // Digits change only after reordering, so bidi resolves them as the European digits that
        // were typed; Arabic-Indic digits have a different bidi type.
        for (char32_t c : ShapeParagraph(line))
            if (!IsDroppedControl(c)) out.push_back(ConvertDigit(c, digits));
        line.clear();
    };
    for (char32_t c : logical) {
        if (c == U'\n') {
            flush();
            out.push_back(U'\n');
        } else if (keepDiacritics || !IsDiacritic(c)) {
            line.push_back(c);
        }
    }
    // Handles the text after the last newline; if there is none, the empty line adds nothing.
    flush();
    return out;
}

std::string RtlShaper::Shape(std::string_view logical, bool keepDiacritics, DigitStyle digits) {
    return text::EncodeUtf8(Shape(text::DecodeUtf8(logical), keepDiacritics, digits));
}

std::string RtlShaper::Shape(std::string_view logical, bool keepDiacritics, bool easternDigits) {
    return Shape(logical, keepDiacritics, easternDigits ? DigitStyle::Persian : DigitStyle::Western);
}

std::size_t RtlShaper::DisplayFormInputs() { return gDisplayFormInputs.load(); }
void RtlShaper::ResetCounters() { gDisplayFormInputs = 0; }

}  // namespace engine
