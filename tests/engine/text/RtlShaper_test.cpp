/*
 * Feeds logical-order text to the shaper and compares the result with the exact code points
 * expected on screen, from left to right. A table drives the UTF-32 form with its diacritic and
 * digit options, and separate tests cover the UTF-8 form, the detection of text that was already
 * shaped, and the UTF-8 decoder on which the table test relies.
 */
#include <gtest/gtest.h>

#include "engine/text/RtlShaper.h"
#include "engine/text/Utf32.h"

using engine::DigitStyle;
using engine::RtlShaper;

namespace {
// Prints code points as hex so that a failed comparison can be read; right-to-left text in a
// terminal may be reordered or joined again. The buffer has room for the longest case, eight
// digits, a space and the terminator.
std::string Hex(const std::u32string& s) {
    std::string out;
    char buf[12];
    for (char32_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

// One row of the table: UTF-8 input in reading order and the UTF-32 result in display order. In
// the first row the four letters seen, lam, alef, meem become three code points, last letter
// first: isolated meem, the final lam-alef ligature, initial seen. Meem stands alone because alef
// never joins to the letter after it.
struct ShapeCase {
    const char* what;
    const char* logical;
    bool keepDiacritics;
    DigitStyle digits;
    std::u32string display;
};

// Expected display strings are left-to-right code points, each Arabic letter
// in its joined presentation form (Unicode's Arabic Presentation Forms).
const ShapeCase kCases[] = {
    {"a word with lam-alef, no U+FEFF left", "سلام", true, DigitStyle::Western, U"\uFEE1\uFEFC\uFEB3"},
    {"lam-alef alone", "لا", true, DigitStyle::Western, U"\uFEFB"},
    {"Persian letters: peh tcheh jeh gaf keheh yeh", "پچژگکی", true, DigitStyle::Western,
     U"\uFBFD\uFB91\uFB94\uFB8B\uFB7D\uFB58"},
    {"Persian, Latin digits at the right end of the reading", "سلام خلبان 123", true, DigitStyle::Western,
     U"123 \uFEE5\uFE8E\uFE92\uFEE0\uFEA7 \uFEE1\uFEFC\uFEB3"},
    {"Persian then a Latin word", "خلبان Ali", true, DigitStyle::Western, U"Ali \uFEE5\uFE8E\uFE92\uFEE0\uFEA7"},
    {"a line starting in Latin stays left-to-right", "F-14 آماده", true, DigitStyle::Western,
     U"F-14 \uFEE9\uFEA9\uFE8E\uFEE3\uFE81"},
    {"lines keep their order", "سلام\nخلبان", true, DigitStyle::Western,
     U"\uFEE1\uFEFC\uFEB3\n\uFEE5\uFE8E\uFE92\uFEE0\uFEA7"},
    {"diacritics removed", "بِسْمِ", false, DigitStyle::Western, U"\uFEE2\uFEB4\uFE91"},
    {"diacritics kept, each after its letter", "بِسْمِ", true, DigitStyle::Western,
     U"\uFEE2\u0650\uFEB4\u0652\uFE91\u0650"},
    {"Persian digits", "سطح 12", true, DigitStyle::Persian, U"\u06F1\u06F2 \uFEA2\uFEC4\uFEB3"},
    {"Arabic-Indic digits", "سطح 12", true, DigitStyle::ArabicIndic, U"\u0661\u0662 \uFEA2\uFEC4\uFEB3"},
    {"ZWNJ breaks the join and is dropped", "می\u200Cخواهم", true, DigitStyle::Western,
     U"\uFEE2\uFEEB\uFE8D\uFEEE\uFEA7\uFBFD\uFEE3"},
    {"a placeholder survives shaping", "خلبان {0}", true, DigitStyle::Western,
     U"{0} \uFEE5\uFE8E\uFE92\uFEE0\uFEA7"},
    {"brackets mirror in a right-to-left line", "(خلبان)", true, DigitStyle::Western,
     U"(\uFEE5\uFE8E\uFE92\uFEE0\uFEA7)"},
    {"English is left as it is", "Score: 100 OK!", true, DigitStyle::Western, U"Score: 100 OK!"},
    {"empty", "", true, DigitStyle::Western, U""},
    {"empty lines kept", "\n\n", true, DigitStyle::Western, U"\n\n"},
};
}  // namespace

TEST(RtlShaper, ShapesIntoDisplayOrderWithJoinedForms) {
    for (const auto& c : kCases) {
        // Names the row in any failure; the trace ends with each pass of the loop.
        SCOPED_TRACE(c.what);
        // Reversal and mirroring work together in the bracket row: reversing alone would give
        // ")...(", and swapping each bracket turns that back into "(...)".
        auto got = RtlShaper::Shape(engine::text::DecodeUtf8(c.logical), c.keepDiacritics, c.digits);
        EXPECT_EQ(Hex(got), Hex(c.display));
    }
}

TEST(RtlShaper, BoolFormUsesPersianDigitsAndUtf8) {
    // The last flag picks Persian digits. The number lands at the left but its own digits keep
    // their order, 1 before 2.
    EXPECT_EQ(RtlShaper::Shape("سطح 12", true, true), engine::text::EncodeUtf8(U"\u06F1\u06F2 \uFEA2\uFEC4\uFEB3"));
    EXPECT_EQ(RtlShaper::Shape("Level 12", true, false), "Level 12");
}

// Shaping is not idempotent: a display-form text is reversed again. This is
// why every path must shape a text exactly once, and why IsDisplayForm exists.
TEST(RtlShaper, ShapingTwiceGarblesAndIsDetected) {
    // The counter is static and survives from one test to the next, so it has to start from zero
    // here.
    RtlShaper::ResetCounters();
    const std::string logical = "خلبان آماده است";
    const std::string once = RtlShaper::Shape(logical, true, false);
    EXPECT_EQ(RtlShaper::DisplayFormInputs(), 0u);
    EXPECT_FALSE(RtlShaper::IsDisplayForm(logical));
    EXPECT_TRUE(RtlShaper::IsDisplayForm(once));
    const std::string twice = RtlShaper::Shape(once, true, false);
    EXPECT_NE(twice, once);
    // The count is 1 although IsDisplayForm also saw the shaped text: the query adds nothing to
    // it.
    EXPECT_EQ(RtlShaper::DisplayFormInputs(), 1u);
}

TEST(RtlShaper, DisplayFormNeedsPresentationFormsAndNoPlainLetters) {
    EXPECT_FALSE(RtlShaper::IsDisplayForm(std::string_view("Pilot 12")));
    EXPECT_FALSE(RtlShaper::IsDisplayForm(std::string_view("")));
    // Shaped text plus a plain letter is a logical text with stray forms.
    EXPECT_FALSE(RtlShaper::IsDisplayForm(engine::text::EncodeUtf8(U"\uFEE1\uFEFC\uFEB3 \u0628")));
    // Digits and spaces count neither for nor against display form.
    EXPECT_TRUE(RtlShaper::IsDisplayForm(engine::text::EncodeUtf8(U"12 \uFEE1\uFEFC\uFEB3")));
    // Letters the shaper has no forms for do not count as plain letters.
    EXPECT_FALSE(RtlShaper::IsShapeableLetter(0x0640));  // tatweel
    // Farsi yeh has its joined forms at U+FBFC to U+FBFF, apart from the Forms-B block that holds
    // most of the others in the table.
    EXPECT_TRUE(RtlShaper::IsShapeableLetter(0x06CC));
    // One right-to-left letter is enough, even after Latin text.
    EXPECT_TRUE(RtlShaper::HasRtlLetters(U"abc \u0633"));
    EXPECT_FALSE(RtlShaper::HasRtlLetters(U"abc 123"));
}

TEST(Utf32, RoundTripAndMalformedBytes) {
    // One character each of one, two, three and four UTF-8 bytes.
    const std::string mixed = "a\u0633\uFEFB\U0001F600";
    EXPECT_EQ(engine::text::EncodeUtf8(engine::text::DecodeUtf8(mixed)), mixed);
    EXPECT_EQ(engine::text::DecodeUtf8("\xC3"), U"\uFFFD");
    // A cut-off sequence yields one replacement character for each of its bytes, not one for the
    // whole; the two cases below follow the same rule.
    EXPECT_EQ(engine::text::DecodeUtf8("a\xE2\x82"), U"a\uFFFD\uFFFD");
    EXPECT_EQ(engine::text::DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong
    EXPECT_EQ(engine::text::DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
}
