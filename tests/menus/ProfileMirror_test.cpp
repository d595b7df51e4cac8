// The profile and settings screen reads from the right in Persian: tabs,
// captions and buttons change sides, and English gets its layout back.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "menus/WidgetSetting.h"

namespace {

class ProfileMirror : public menutest::HangarSpendingTest {
protected:
    WidgetSetting* Open(const std::string& lang) {
        SelectLanguage(lang);
        GUIManager::GoToSection(SECTION::Profile, "Setting");
        Run(1.f);
        auto* w = GUIManager::Section<WidgetSetting>();
        EXPECT_TRUE(Active(w));
        return w;
    }
    // x within the screen, summed over the parents (hidden tabs have no drawn matrix).
    float X(WidgetSetting* w, const char* name) {
        auto* wd = engine::FindWidget<engine::Widget>(w->gameObject(), name);
        EXPECT_NE(wd, nullptr) << name;
        float x = 0;
        for (engine::Transform* t = wd ? wd->transform() : nullptr; t && t != w->transform(); t = t->Parent())
            if (auto* part = t->gameObject()->GetComponent<engine::Widget>()) x += part->Position().x;
        return x;
    }
};

TEST_F(ProfileMirror, PersianPutsEveryPairTheOtherWayRoundAndEnglishRestoresIt) {
    // Pairs that read first-then-second in English (left of each other).
    const std::pair<const char*, const char*> pairs[] = {
        {"btnProfile", "btnSettings"},    {"btnSettings", "btnSaveRestore"},     {"lblSoundCaption", "btnSound"},
        {"btnSound", "sldEffectsVolume"}, {"lblWindowCaption", "btnWindowMode"}, {"objSound", "guiControlPack"},
        {"imgAvatar", "lblLevelCaption"}, {"btnInviteFriend", "btnGiftCode"},
    };
    WidgetSetting* w = Open("en");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Mirrored());
    std::vector<float> english;
    for (const auto& [a, b] : pairs) {
        EXPECT_LT(X(w, a), X(w, b)) << a << " / " << b;
        english.push_back(X(w, a));
    }
    GUIManager::GoBacK();
    Run(1.f);
    w = Open("fa");
    EXPECT_TRUE(w->Mirrored());
    for (const auto& [a, b] : pairs) EXPECT_GT(X(w, a), X(w, b)) << a << " / " << b;
    GUIManager::GoBacK();
    Run(1.f);
    w = Open("en");
    EXPECT_FALSE(w->Mirrored());
    for (std::size_t i = 0; i < std::size(pairs); ++i)
        EXPECT_FLOAT_EQ(X(w, pairs[i].first), english[i]) << pairs[i].first;
}

TEST_F(ProfileMirror, TheTabArrowAndTheMethodMarkerFollowTheirButtons) {
    WidgetSetting* w = Open("fa");
    ASSERT_NE(w, nullptr);
    w->ShowTab(WidgetSetting::Tab::Setting);
    EXPECT_NEAR(X(w, "sprArrow"), X(w, "btnSettings"), 1.f);
    w->SetInputMethod(1);
    // In Persian the marker stands at the button's right, where its text begins.
    EXPECT_GT(X(w, "objIndicator"), X(w, "btnControlJoystick"));
    w->SetInputMethod(0);
}

// The marker under the chosen tab shows on every tab, in both reading directions, and
// moves to the tab chosen (tabs chosen out of order, so a stale position shows).
TEST_F(ProfileMirror, TheTabArrowStandsUnderEveryChosenTab) {
    const std::pair<WidgetSetting::Tab, const char*> tabs[] = {
        {WidgetSetting::Tab::Avatar, "btnAvatar"},           {WidgetSetting::Tab::Profile, "btnProfile"},
        {WidgetSetting::Tab::SaveRestore, "btnSaveRestore"}, {WidgetSetting::Tab::Setting, "btnSettings"},
        {WidgetSetting::Tab::Avatar, "btnAvatar"},
    };
    for (const char* lang : {"en", "fa"}) {
        WidgetSetting* w = Open(lang);
        ASSERT_NE(w, nullptr);
        for (const auto& [tab, button] : tabs) {
            w->ShowTab(tab);
            Run(0.1f);
            engine::GameObject* arrow = w->gameObject()->FindDeep("sprArrow");
            ASSERT_NE(arrow, nullptr);
            EXPECT_TRUE(arrow->ActiveSelf()) << lang << " " << button;
            EXPECT_NEAR(X(w, "sprArrow"), X(w, button), 1.f) << lang << " " << button;
        }
        GUIManager::GoBacK();
        Run(1.f);
    }
}

}  // namespace
