/*
 * Checks the text fix for strings that do not come from a dictionary, such as player names,
 * against exact code points. Persian and Arabic go through letter substitutions and shaping, while
 * other languages only get right-to-left parts joined and put in display order. The language is
 * either passed in or taken from the one GameDic has selected. Text already in display order must
 * come back unchanged on each of these paths.
 */
#include "LocFixture.h"
#include "database/LangFix.h"
#include "engine/text/RtlShaper.h"
#include "engine/text/Utf32.h"

namespace {
// Turns the text into code point numbers, so a failed check names the exact letter forms instead
// of printing look-alike glyphs. Eight hex digits, a space and the end mark need ten characters,
// which the buffer of twelve holds.
std::string Hex(const std::string& s) {
    std::string out;
    char buf[12];
    for (char32_t c : engine::text::DecodeUtf8(s)) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}
std::string U8(const std::u32string& s) { return engine::text::EncodeUtf8(s); }

using LangFixTest = LocFixture;
}  // namespace

TEST_F(LangFixTest, PersianAndArabicSubstitutionsAndShaping) {
    struct Case {
        const char* what;
        const char* logical;
        // Stored in visual order, left to right, so the last letter comes first: teh and keheh
        // give U+FB8F, the final keheh, and then U+FE97, the initial teh. Digits keep their own
        // order, so a name followed by 12 starts with 12.
        std::u32string display;
    } cases[] = {
        {"keheh at the end: final form", "تک", U"\uFB8F\uFE97"},
        {"keheh before a space: final form", "تک بار", U"\uFEAD\uFE8E\uFE91 \uFB8F\uFE97"},
        {"keheh starting a word: U+FB90", "کتاب", U"\uFE8F\uFE8E\uFE98\uFB90"},
        // The letter before stays joined to a keheh inside a word.
        {"keheh inside a word: medial, joined", "تکه", U"\uFEEA\uFB91\uFE97"},
        {"Persian yeh becomes the Arabic yeh", "علی", U"\uFEF2\uFEE0\uFECB"},
        {"alef maksura becomes the Arabic yeh", "ى", U"\uFEF1"},
        {"isolated yeh forms become the Arabic yeh", "عل\uFBFC", U"\uFEF2\uFEE0\uFECB"},
        {"isolated alef with hamza becomes alef with madda", "أمید", U"\uFEAA\uFEF4\uFEE3\u0622"},
        {"a joined alef with hamza stays", "سأل", U"\uFEDD\uFE84\uFEB3"},
        {"a name with Western digits", "علی 12", U"12 \uFEF2\uFEE0\uFECB"},
        {"diacritics kept", "بِ", U"\uFE8F\u0650"},
        {"a Latin name is unchanged", "Ali_99", U"Ali_99"},
    };
    for (EnumLangs lang : {EnumLangs::fa, EnumLangs::ar}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Hex(LangFixText(c.logical, lang)), Hex(U8(c.display)));
        }
    }
}

// A left-to-right language leaves its own texts alone, and still shows a
// right-to-left name joined and in display order (no Persian substitutions).
TEST_F(LangFixTest, OtherLanguagesLeaveTheirTextsAndJoinRightToLeftNames) {
    const std::string text = "علی 12";
    const std::string joined = engine::RtlShaper::Shape(text, true, engine::DigitStyle::Western);
    // If shaping changed nothing, the comparisons below would pass without proving anything.
    ASSERT_NE(joined, text);
    // The empty optional stands for no language and must act like a left-to-right one.
    for (std::optional<EnumLangs> lang : {std::optional(EnumLangs::en), std::optional(EnumLangs::fr),
                                          std::optional<EnumLangs>()}) {
        EXPECT_EQ(Hex(LangFixText("Pilot 12", lang)), Hex("Pilot 12"));
        EXPECT_EQ(Hex(LangFixText(text, lang)), Hex(joined));
        EXPECT_EQ(Hex(LangFixText(joined, lang)), Hex(joined)) << "never shaped twice";
    }
    // The one-argument form depends on the selected language, so this makes sure that none is left
    // over before testing the fallback.
    ASSERT_EQ(GameDic::Lang, nullptr);
    EXPECT_EQ(LangFixText("Pilot 12"), "Pilot 12");  // nothing selected: left to right
    ASSERT_TRUE(GameDic::Init(&store));  // the desktop edition: Persian
    EXPECT_EQ(LangFixText(text), LangFixText(text, EnumLangs::fa));
}

TEST_F(LangFixTest, ADisplayFormTextIsNeverShapedAgain) {
    const std::string once = LangFixText("خلبان علی", EnumLangs::fa);
    // The first call's messages are dropped, so the notice must come from the repeated call.
    logLines.clear();
    EXPECT_EQ(LangFixText(once, EnumLangs::fa), once);
    EXPECT_TRUE(Logged("already in display order"));
    // A dictionary result handed to LangFix by mistake shows as it should.
    const std::string shaped = engine::RtlShaper::Shape("تنظیمات", true, false);
    EXPECT_EQ(LangFixText(shaped, EnumLangs::fa), shaped);
}
