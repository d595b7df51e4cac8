// Time formats and the right-to-left fix of run-time texts.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/text/RtlShaper.h"
#include "engine/ui/Label.h"
#include "menus/MenuText.h"
#include "menus/WidgetSplashScreen.h"

namespace {
using menutest::MenuFixture;

TEST(TimeToStringEn, Formats) {
    struct Case {
        long long t;
        std::string out;
    } cases[] = {{3725, "01:02"}, {59, "00:59"}, {90000, "1d 1h"}, {86400, "1d"}, {172800 + 7200, "2d 2h"},
                 {60, "01:00"},   {3600, "01:00"}, {1, "00:01"},   {0, "zero"},   {-5, "zero"}};
    for (const auto& c : cases) EXPECT_EQ(GUIManager::TimeToStringEn(c.t, "zero"), c.out) << c.t;
}

TEST(TimeToString, PersianWordsInLogicalOrderWithoutALanguage) {
    // No language selected: LangFix leaves the text as built, so the words can be read.
    GameDic::Reset();
    struct Case {
        long long t;
        std::string out;
    } cases[] = {
        {3600, "1 ساعت"},
        {3660, "1 ساعت و 1 دقیقه"},
        {90000, "1 روز و 1 ساعت"},
        {86400 * 3, "3 روز"},
        {125, "2 دقیقه و 5 ثانیه"},
        {120, "2 دقیقه"},
        {42, "42 ثانیه"},
        {0, "هرگز"},
    };
    for (const auto& c : cases) EXPECT_EQ(GUIManager::TimeToString(c.t, "هرگز"), c.out) << c.t;
}

TEST(MenuTextHelpers, UnmarkReplaceAtThousands) {
    EXPECT_EQ(GUIManager::Unmark("a:b,c;d\"e'f#g\nh"), "abcdefgh");
    EXPECT_EQ(GUIManager::ReplaceAt("abc", 1, 'X'), "aXc");
    EXPECT_EQ(GUIManager::ReplaceAt("abc", 9, 'X'), "abc");
    EXPECT_EQ(MenuText::Thousands(0), "0");
    EXPECT_EQ(MenuText::Thousands(999), "999");
    EXPECT_EQ(MenuText::Thousands(1234567), "1,234,567");
    EXPECT_EQ(MenuText::Thousands(-1000), "-1,000");
}

class LangFixTest : public MenuFixture {};

TEST_F(LangFixTest, EnglishKeepsItsTextsAndJoinsPersianNames) {
    SelectLanguage("en");
    EXPECT_EQ(GUIManager::LangFix("Pilot 7"), "Pilot 7");
    EXPECT_EQ(GUIManager::LangFix("سلام"), "\uFEE1\uFEFC\uFEB3") << "joined, right to left";
}

TEST_F(LangFixTest, PersianIsShapedOnceIntoDisplayOrder) {
    SelectLanguage("fa");
    const std::string cases[] = {"سلام خلبان 123", "کیان", "پلاک", "علی‌رضا", "یک"};
    for (const std::string& logical : cases) {
        const std::string shown = GUIManager::LangFix(logical);
        EXPECT_NE(shown, logical) << logical;
        EXPECT_TRUE(engine::RtlShaper::IsDisplayForm(shown)) << logical;
        // A second fix must not reverse it again.
        EXPECT_EQ(GUIManager::LangFix(shown), shown) << logical;
    }
    // Yeh in every spelling becomes the Arabic yeh before shaping.
    EXPECT_EQ(GUIManager::LangFix("یک"), GUIManager::LangFix("\u064Aک"));
    // Western digits stay.
    EXPECT_NE(GUIManager::LangFix("خلبان 123").find("123"), std::string::npos);
}

TEST_F(LangFixTest, TimeWordsArePersianDisplayForm) {
    SelectLanguage("fa");
    const std::string t = GUIManager::TimeToString(3600, "");
    EXPECT_TRUE(engine::RtlShaper::IsDisplayForm(t));
    EXPECT_EQ(t, GUIManager::LangFix("1 ساعت"));
}

TEST_F(LangFixTest, ScreensTakeDictionaryTextsWithoutShapingThemAgain) {
    SelectLanguage("fa");
    GUIManager* g = MakeMenus();
    auto* label = engine::FindWidget<engine::Label>(g->SplashScreen->gameObject(), "lblLoading");
    ASSERT_TRUE(label);
    const std::string first = label->Text();
    EXPECT_NE(first, "%loading%");
    EXPECT_TRUE(engine::RtlShaper::IsDisplayForm(first));
    // The language arrives again (a downloaded dictionary): the label is
    // rewritten from its key, not from its shown text.
    GameDic::InitLanguage(&store, nullptr, true);
    Frame();
    GUIManager::Localize(g->SplashScreen->gameObject());
    EXPECT_EQ(label->Text(), first);
    EXPECT_EQ(engine::RtlShaper::DisplayFormInputs(), 0u) << "no display-form text was handed to the shaper";
    // Switching to English rewrites the same label from its key.
    SelectLanguage("en");
    Frame();
    EXPECT_FALSE(engine::RtlShaper::IsDisplayForm(label->Text()));
    EXPECT_NE(label->Text(), "%loading%");
}
}  // namespace
