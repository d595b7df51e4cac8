// The show/hide queue of a menu widget and its data text.
#include <gtest/gtest.h>

#include "MenuFixture.h"

namespace {
using menutest::MenuFixture;

// Records the hooks it receives.
class Probe : public MenuWidget {
public:
    int data = 0, refresh = 0, settled = 0;
    // The base call comes first because it splits the text into widgetData, which Field and the
    // tests read; the counter only shows how often data arrived.
    void SetData(const std::string& d) override {
        MenuWidget::SetData(d);
        ++data;
    }
    void UpdateGUIInfo() override { ++refresh; }
    void SettledDown() override { ++settled; }
};

class MenuWidgetTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        w = engine::GameObject::Create("Screen")->AddComponent<Probe>();
        // Each test starts from a hidden widget at ShowPercent 0, so a Show has the whole
        // animation ahead of it.
        w->ResetHidden();
    }
    Probe* w = nullptr;
};

TEST_F(MenuWidgetTest, ShowAppliesDataOnceAnimatesInAndSettles) {
    w->Show(0, "1#5#9");
    EXPECT_TRUE(Active(w)) << "a show activates the object at once";
    Frame();
    EXPECT_EQ(w->data, 1);
    EXPECT_EQ(w->refresh, 1);
    EXPECT_EQ(w->widgetData, (std::vector<std::string>{"1", "5", "9"}));
    EXPECT_TRUE(w->IsShowing);
    // One frame of 1/60 s must leave the widget below half, which proves that the show is spread
    // over frames and does not jump to 1.
    EXPECT_LT(w->ShowPercent, 0.5f);
    Run(0.5f);
    EXPECT_EQ(w->ShowPercent, 1.f);
    EXPECT_TRUE(w->LastStateIsShow);
    EXPECT_FALSE(w->IsShowing);
    EXPECT_EQ(w->settled, 1);
    EXPECT_EQ(w->data, 1) << "data is applied once per show";
}

TEST_F(MenuWidgetTest, HideFadesOutAndDeactivates) {
    w->Show(0, "");
    Run(0.5f);
    w->Hide();
    Frame();
    EXPECT_GT(w->ShowPercent, 0.5f);
    Run(0.5f);
    EXPECT_EQ(w->ShowPercent, 0.f);
    EXPECT_FALSE(Active(w));
}

// No frame runs here, so nothing leaves the queue and its size counts the accepted requests: the
// second show and the second hide each match the last entry and add nothing.
TEST_F(MenuWidgetTest, RepeatedRequestsAreIgnored) {
    w->Show(0, "a");
    w->Show(0, "b");
    EXPECT_EQ(w->ShowQueue.size(), 1u);
    w->Hide();
    w->Hide();
    EXPECT_EQ(w->ShowQueue.size(), 2u);
}

TEST_F(MenuWidgetTest, ShowHideShowInsideOneAnimationEndsShown) {
    // Compared with the head, the third request would be dropped and the screen
    // would end hidden; compared with the last request it is kept.
    w->Show(0, "A");
    w->Hide();
    w->Show(0, "A2");
    EXPECT_EQ(w->ShowQueue.size(), 3u);
    Run(2.f);
    EXPECT_TRUE(Active(w));
    EXPECT_TRUE(w->LastStateIsShow);
    EXPECT_EQ(w->widgetData, (std::vector<std::string>{"A2"}));
}

TEST_F(MenuWidgetTest, DelayHoldsTheShowAndPauseDoesNotStopIt) {
    engine::Time::SetScale(0);  // the game is paused; menus run on real time
    w->Show(1.f, "");
    // 0.9 s is still inside the 1 s delay. The next 0.6 s brings the total to 1.5 s, which leaves
    // about 0.5 s for the animation.
    Run(0.9f);
    EXPECT_EQ(w->ShowPercent, 0.f);
    Run(0.6f);
    EXPECT_EQ(w->ShowPercent, 1.f);
    engine::Time::SetScale(1);
}

// The second request is taken off the queue but its data is dropped, because the widget is already
// shown; new data needs a hide in between, as in the test with "A2".
TEST_F(MenuWidgetTest, ShowOnAShownWidgetKeepsItsData) {
    w->Show(0, "first");
    Run(0.5f);
    w->Show(0, "second");
    Run(0.5f);
    EXPECT_EQ(w->widgetData, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(w->ShowQueue.empty());
}

TEST_F(MenuWidgetTest, UpdateOnSecondOnlyAfterData) {
    auto* fresh = engine::GameObject::Create("Fresh")->AddComponent<Probe>();
    int ticks = 0;
    // 130 frames are about 2.17 s, long enough for two ticks if data were not required.
    for (int i = 0; i < 130; ++i) {
        Frame(1.f / 60.f);
        ticks += fresh->UpdateOnSecond ? 1 : 0;
    }
    EXPECT_EQ(ticks, 0) << "no data set yet";
    w->Show(0, "x");
    ticks = 0;
    // 125 frames are about 2.08 s. The flag must be up for a single frame per second, or the count
    // would pass 2.
    for (int i = 0; i < 125; ++i) {
        Frame(1.f / 60.f);
        ticks += w->UpdateOnSecond ? 1 : 0;
    }
    EXPECT_EQ(ticks, 2);
}

// Each hash ends a field, so n hashes give n + 1 fields: "a##b#" has three and gives four, two of
// them empty. Empty text still gives one empty field.
TEST(MenuWidgetData, SplitsAtHash) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    } cases[] = {
        {"", {""}},
        {"0#0#4", {"0", "0", "4"}},
        {"Hangar#Career", {"Hangar", "Career"}},
        {"a##b#", {"a", "", "b", ""}},
        {"User", {"User"}},
    };
    for (const auto& c : cases) EXPECT_EQ(MenuWidget::SplitData(c.text), c.fields) << c.text;
}

TEST_F(MenuWidgetTest, FieldGivesFallbackPastTheEnd) {
    w->SetData("7");
    EXPECT_EQ(w->Field(0), "7");
    EXPECT_EQ(w->Field(3, "none"), "none");
}

TEST_F(MenuWidgetTest, BadCurveTextKeepsTheDefaultAndIsLogged) {
    w->ShowCurveText = "not a curve";
    w->Show(0, "");
    Run(0.6f);
    EXPECT_EQ(w->ShowPercent, 1.f);
    EXPECT_TRUE(Reported({"bad curve"}));
}
}  // namespace
