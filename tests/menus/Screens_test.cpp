// The shared pieces: toasts, desktop dialogs, the typewriter, the
// no-connection indicator and the screen-shape factors.
#include <gtest/gtest.h>

#include <filesystem>

#include "MenuFixture.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Label.h"
#include "menus/GUINoConnection.h"
#include "menus/GUITypeWrite.h"
#include "menus/ScreenCorrectors.h"
#include "menus/WidgetAlert.h"
#include "menus/WidgetToast.h"

namespace {
using menutest::MenuFixture;

// Makes the menus before each test, so the toast screen starts out idle. What ToastVisible reports
// is the screen's own switch, which stays on through the fades, so the fading has to be read from
// the container's alpha.
class ToastTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        g = MakeMenus();
    }
    bool ToastVisible() { return g->ToastScreen->gameObject()->ActiveSelf(); }
    GUIManager* g = nullptr;
};

// The second toast comes while the first is up and must neither replace it, queue behind it nor
// lengthen it: after 0.3 + 0.8 = 1.1 seconds a toast of one second is gone. The third then finds
// the screen free.
TEST_F(ToastTest, OneToastAtATimeForItsDuration) {
    GUIManager::ShowToast("first", 1.f);
    EXPECT_TRUE(ToastVisible());
    Run(0.3f);
    auto* container = engine::FindWidget<engine::Widget>(g->ToastScreen->gameObject(), "Center Container");
    EXPECT_GT(container->alpha, 0.9f) << "readable between its fades";
    GUIManager::ShowToast("second", 1.f);
    EXPECT_EQ(g->ToastScreen->Text(), "first") << "a toast while one is visible is dropped";
    Run(0.8f);
    EXPECT_FALSE(ToastVisible());
    GUIManager::ShowToast("third", 1.f);
    EXPECT_TRUE(ToastVisible());
    EXPECT_EQ(engine::FindWidget<engine::Label>(g->ToastScreen->gameObject(), "lblToast")->Text(), "third");
}

// A duration of 0 still gives a finite animation speed, a factor of 2, and the toast shows briefly
// and is gone by 0.7 seconds.
TEST_F(ToastTest, NonPositiveDurationUsesAMinimum) {
    GUIManager::ShowToast("quick", 0.f);
    EXPECT_FLOAT_EQ(g->ToastScreen->AnimationTimeMultiplyer, 2.f);
    Run(0.7f);
    EXPECT_FALSE(ToastVisible());
}

TEST_F(ToastTest, LogAndBridgeToastsReachTheScreen) {
    TarvikDebug::Log("hello from the log");
    EXPECT_EQ(g->ToastScreen->Text(), "hello from the log");
    // Waits until the log's toast has gone, because one that comes while another is visible is
    // dropped.
    Run(2.5f);
    TarvikPlugin::ShowToast("bridge");
    EXPECT_EQ(g->ToastScreen->Text(), "bridge");
}

TEST_F(ToastTest, NotEnoughGoldWithoutAnAdShowsAToast) {
    GUIManager::ShowNotEnoughGold(100);
    EXPECT_TRUE(ToastVisible());
    EXPECT_FALSE(Active(GUIManager::PopupWidget(POPUP::SpinWheel)));
}

// ---- dialogs ----

TEST_F(MenuFixture, HeadlessDialogsAreAnsweredWithTheirFirstButton) {
    MakeMenus();
    int ok = 0;
    TarvikPlugin::ShowAlert("T", "M", {"Yes", "No"}, false, [&] { ++ok; });
    EXPECT_EQ(ok, 1);
}

TEST_F(MenuFixture, WindowedDialogsWaitForTheirAnswer) {
    // Left headless, the dialogs would answer themselves at once, as in the test above.
    engine::Kernel().headless = false;
    GUIManager* g = MakeMenus();
    int first = 0, second = 0;
    TarvikPlugin::ShowAlert("One", "first message", {"OK", "Cancel"}, true, [&] { ++first; });
    // Asked for while the first is open, so it waits behind it and its text must not show yet.
    TarvikPlugin::ShowAlert("Two", "second message", {"OK"}, false, [&] { ++second; });
    Run(0.5f);
    WidgetAlert* a = g->AlertScreen;
    ASSERT_TRUE(a->IsOpen());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(engine::FindWidget<engine::Label>(a->gameObject(), "lblTitle")->Text(), "One");
    EXPECT_TRUE(a->gameObject()->FindDeep("btn1")->ActiveSelf());
    GUIManager::GoBacK();  // cancelable: Back closes it without its action
    EXPECT_EQ(first, 0);
    // The first dialog's closing brings up the second in the same call, without a frame between,
    // so the screen counts as open throughout.
    ASSERT_TRUE(a->IsOpen());
    EXPECT_EQ(a->Current()->title, "Two");
    EXPECT_FALSE(a->gameObject()->FindDeep("btn1")->ActiveSelf());
    GUIManager::GoBacK();  // not cancelable: stays
    EXPECT_TRUE(a->IsOpen());
    // Button 0 runs the action, and with nothing left waiting the dialog closes. IsOpen turns
    // false at once, but the object is only checked for being inactive after 0.6 seconds.
    a->Answer(0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(a->IsOpen());
    Run(0.6f);
    EXPECT_FALSE(Active(a));
}

// ---- typewriter ----

class TypeWriteTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The typewriter sits on the same object as the label it writes to.
        engine::GameObject* go = engine::GameObject::Create("lblStory");
        label = go->AddComponent<engine::Label>();
        tw = go->AddComponent<GUITypeWrite>();
    }
    std::vector<std::string> Steps(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // Each frame lasts exactly one Delay, so each step reveals one more piece and the list
            // shows the text after every one.
            Frame(tw->Delay);
            out.push_back(label->Text());
        }
        return out;
    }
    engine::Label* label = nullptr;
    GUITypeWrite* tw = nullptr;
};

TEST_F(TypeWriteTest, LeftToRightAppendsCharacters) {
    tw->SetText("ab\ncd");
    EXPECT_TRUE(tw->WritingOnScreen);
    // The line break takes a step of its own, so five characters need five steps; the sixth shows
    // that nothing is added after the end.
    EXPECT_EQ(Steps(6), (std::vector<std::string>{"a", "ab", "ab\n", "ab\nc", "ab\ncd", "ab\ncd"}));
    EXPECT_FALSE(tw->WritingOnScreen);
    EXPECT_EQ(label->Alignment(), engine::TextAlign::Left);
}

// Display-order lines: each is revealed from its end (the first letter a reader
// meets), and the top line comes first.
TEST_F(TypeWriteTest, RightToLeftRevealsEachLineFromItsEndTopLineFirst) {
    SelectLanguage("fa");
    ASSERT_TRUE(GameDic::RightToLeft());
    tw->SetText("ab\ncd");
    EXPECT_EQ(tw->FullText(), "ab\ncd");
    // The second line's break comes together with its first letter, so four steps are enough here
    // where left to right needs five.
    EXPECT_EQ(Steps(5), (std::vector<std::string>{"b", "ab", "ab\nd", "ab\ncd", "ab\ncd"}));
    EXPECT_FALSE(tw->WritingOnScreen);
    EXPECT_EQ(label->Alignment(), engine::TextAlign::Right);
}

TEST_F(TypeWriteTest, NewTextStopsTheRunningOneAndFinishSoonerShowsAll) {
    tw->SetText("abcdef");
    Steps(2);
    tw->SetText("xyz");
    // A single "x" shows that the earlier text has stopped and left nothing behind; otherwise both
    // would write to the label.
    EXPECT_EQ(Steps(1), (std::vector<std::string>{"x"}));
    tw->FinishSooner();
    EXPECT_FALSE(tw->WritingOnScreen);
    EXPECT_EQ(label->Text(), "xyz");
    // Later frames must not go back to revealing letter by letter.
    EXPECT_EQ(Steps(2), (std::vector<std::string>{"xyz", "xyz"}));
}

// ---- indicator and correctors ----

TEST(GUINoConnectionBars, CountUpAndWrap) {
    // Four bars, one second apart: 0, 1, 2, 3, 4 lit, then from none again.
    const int expected[] = {0, 1, 2, 3, 4, 0, 1};
    // Sampled in the middle of each second, away from the moment of change. Four bars have five
    // stages, so 4.5 seconds gives 4 lit and 5.5 seconds starts again at 0.
    for (int t = 0; t < 7; ++t) EXPECT_EQ(GUINoConnection::LitBars(t + 0.5, 1.f, 4), expected[t]) << t;
    EXPECT_EQ(GUINoConnection::LitBars(3, 1.f, 0), 0);
}

// Nothing hides it from outside: it is still up after 4.5 seconds and gone after 5.5.
TEST_F(MenuFixture, NoConnectionIndicatorHidesItselfAfterItsTime) {
    GUIManager* g = MakeMenus();
    ASSERT_TRUE(g->NoConnection);
    GUIManager::ShowNoConnection();
    EXPECT_TRUE(g->NoConnection->gameObject()->ActiveSelf());
    Run(4.5f);
    EXPECT_TRUE(g->NoConnection->gameObject()->ActiveSelf());
    Run(1.f);
    EXPECT_FALSE(g->NoConnection->gameObject()->ActiveSelf());
}

TEST(TabletCorrection, FactorByAspect) {
    // From 1.33 to 1.5 the given factor applies in full, and at 1.7 there is no correction. Below
    // 1.33 it weakens with the aspect: 1.0 gives 1 - 0.25 / 1.33, about 0.812.
    EXPECT_FLOAT_EQ(TabletScaleCorrection(1.5f, 0.75f), 0.75f);
    EXPECT_FLOAT_EQ(TabletScaleCorrection(1.33f, 0.75f), 0.75f);
    EXPECT_FLOAT_EQ(TabletScaleCorrection(1.7f, 0.75f), 1.f);
    EXPECT_NEAR(TabletScaleCorrection(1.0f, 0.75f), 1 - 0.25f * (1.0f / 1.33f), 1e-5f);
}

TEST_F(MenuFixture, NotchOffsetOnlyOnTheNotchSide) {
    auto* w = engine::GameObject::Create("edge")->AddComponent<engine::Widget>();
    w->SetPosition({100, 5});
    auto* left = w->gameObject()->AddComponent<NotchCorrector>();
    NotchCorrector::SafeLeft = 64;  // pixels on a 1280-wide screen
    NotchCorrector::PhoneSide = 1;
    // The offset is checked after three seconds and with half a unit to spare, so the element may
    // glide there: 100 + 64 = 164.
    Run(3.f);
    EXPECT_NEAR(w->Position().x, 164, 0.5f);
    left->orientation = NotchCorrector::Right;
    Frame();
    EXPECT_NEAR(w->Position().x, 100, 0.01f) << "a right-side element ignores a left notch";
    // The value is static and would shift elements in later tests.
    NotchCorrector::SafeLeft = 0;
}
}  // namespace

namespace {
// Every screen the game ships loads with the menu components known: no unknown
// component, no bad field, no missing art.
TEST_F(MenuFixture, ShippedLayoutsLoadCleanly) {
    GUIManager* g = MakeMenus();
    ASSERT_NE(g->_UIRoot, nullptr);
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(engine::UILayouts::Directory())) {
        if (entry.path().extension() != ".json") continue;
        // Emptied for each layout, so that a problem is reported against the file that caused it.
        problems.clear();
        engine::GameObject* go = engine::UILayouts::Load(entry.path().stem().string(), g->_UIRoot->transform());
        EXPECT_NE(go, nullptr) << entry.path().filename();
        loaded += go != nullptr;
        // Art is looked up when the screen is drawn.
        if (go) {
            go->SetActive(true);
            engine::Overlay2D out;
            // Draws into a local list that is thrown away; only the problems reported on the way
            // matter.
            g->_UIRoot->Draw(out);
        }
        // Every sprite a game screen names is in the atlas; only the toolkit's
        // demo screen shows a missing one on purpose.
        const bool demo = entry.path().stem() == "UIDemo";
        // The exception is narrow: the demo screen may lack sprites, but any other problem in it
        // still fails.
        for (const auto& p : problems)
            EXPECT_TRUE(demo && p.find("no such sprite") != std::string::npos) << entry.path().filename() << ": " << p;
        if (go) engine::GameObject::Destroy(go);
        Frame();
    }
    // A wrong or empty directory would make the loop pass without checking anything; more than one
    // layout has to have loaded.
    EXPECT_GT(loaded, 1);
}
}  // namespace
