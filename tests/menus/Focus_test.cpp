// Keyboard and controller navigation: the direction and reading-order rules
// on their own, then on the game's screens (which buttons can take the
// focus, Enter, the controller's B, the mouse taking over).
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UIRoot.h"
#include "menus/WidgetChangeName.h"
#include "menus/GUIFocus.h"
#include "menus/MenuParts.h"

using Spot = GUIFocus::Spot;

namespace {

// A 3 x 2 grid with a wide button below it:
//   0 (-100, 100)  1 (0, 100)  2 (100, 100)
//   3 (-100,   0)  4 (0,   0)  5 (100,   0)
//            6 (0, -100), wide
const std::vector<Spot> kGrid = {{{-100, 100}, {40, 20}}, {{0, 100}, {40, 20}}, {{100, 100}, {40, 20}},
                                 {{-100, 0}, {40, 20}},   {{0, 0}, {40, 20}},   {{100, 0}, {40, 20}},
                                 {{0, -100}, {150, 20}}};

// Nearest takes the index of the starting spot and returns the index of the spot to move to, or -1
// when nothing lies that way. From 3, down still finds 6 although it is 100 units to the side, as
// no other spot is lower. From 6, up has all of 3, 4 and 5 at the same height, and 4 wins by being
// straight above.
TEST(FocusRules, ArrowsGoToTheNearestButtonThatWay) {
    struct Case {
        int from;
        engine::Vec2 dir;
        int to;
    } cases[] = {
        {4, {1, 0}, 5},  {4, {-1, 0}, 3}, {4, {0, 1}, 1},   {4, {0, -1}, 6},  // the four neighbours
        {3, {0, -1}, 6}, {5, {0, -1}, 6},                                     // the wide one below everything
        {6, {0, 1}, 4},                                                       // back up: the one in line
        {2, {1, 0}, -1}, {0, {0, 1}, -1}, {6, {0, -1}, -1},                   // edges: nothing that way
        {0, {1, 0}, 1},  {1, {0, -1}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIFocus::Nearest(kGrid, c.from, c.dir), c.to) << c.from << " (" << c.dir.x << "," << c.dir.y << ")";
    // With no starting spot (-1) or an empty list the answer is again -1; in the second call index
    // 0 does not exist, so it must not be read.
    EXPECT_EQ(GUIFocus::Nearest(kGrid, -1, {1, 0}), -1);
    EXPECT_EQ(GUIFocus::Nearest({}, 0, {1, 0}), -1);
}

TEST(FocusRules, ReadingOrderRunsByRowsInTheLanguagesDirection) {
    EXPECT_EQ(GUIFocus::ReadingOrder(kGrid, false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Right-to-left reverses the order within each row only; the rows themselves still run from
    // top to bottom.
    EXPECT_EQ(GUIFocus::ReadingOrder(kGrid, true), (std::vector<int>{2, 1, 0, 5, 4, 3, 6}));
    // Slightly uneven rows still read as one row.
    const std::vector<Spot> uneven = {{{50, 108}, {}}, {{-50, 95}, {}}, {{0, 40}, {}}};
    // The first two spots differ by 13 in height, which the default tolerance takes as one row, so
    // x decides: index 1 at -50 comes before index 0 at 50. With a tolerance of 5 they become two
    // rows and height alone gives 0, 1, 2.
    EXPECT_EQ(GUIFocus::ReadingOrder(uneven, false), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(GUIFocus::ReadingOrder(uneven, false, 5.f), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(GUIFocus::ReadingOrder({}, false).empty());
}

class FocusOnScreens : public menutest::HangarSpendingTest {
protected:
    // Press and release each get a frame of their own, so a second Key with the same name counts
    // as a new press.
    void Key(const char* name) {
        input.InjectKey(name, true);
        Frame();
        input.InjectKey(name, false);
        Frame();
    }
    GUIFocus* focus() { return g->Focus; }
    // The walk starts at the button's own transform, so a button placed directly on the widget's
    // object counts as under it.
    static bool Under(const engine::Button* b, const MenuWidget* w) {
        for (const engine::Transform* t = b->transform(); t; t = t->Parent())
            if (t == w->transform()) return true;
        return false;
    }
};

TEST_F(FocusOnScreens, TabWalksTheHomeAndTopBarButtonsAndWrapsAround) {
    ASSERT_NE(focus(), nullptr);
    const std::vector<engine::Button*> all = focus()->Candidates();
    ASSERT_GT(all.size(), 10u);
    for (const engine::Button* b : all)
        EXPECT_TRUE(Under(b, home) || Under(b, g->TopWidget)) << b->gameObject()->Name();
    std::vector<engine::Button*> seen;
    // The first Tab lands on the first button, so as many presses as there are candidates should
    // visit each of them once and stop on the last.
    for (std::size_t i = 0; i < all.size(); ++i) {
        Key("tab");
        seen.push_back(focus()->Focused());
    }
    EXPECT_TRUE(focus()->RingShown());
    // The visiting order is kept before the sort below, which brings duplicates side by side for
    // std::unique but loses that order.
    const std::vector<engine::Button*> order = seen;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());  // each once
    engine::Button* last = focus()->Focused();
    Key("tab");
    engine::Button* afterWrap = focus()->Focused();
    EXPECT_EQ(afterWrap, order.front());  // around to the first
    // Shift goes down without a frame of its own and stays down through the whole Tab press.
    input.InjectKey("left shift", true);
    Key("tab");
    input.InjectKey("left shift", false);
    Frame();
    EXPECT_EQ(focus()->Focused(), last);  // shift goes back over the wrap
}

TEST_F(FocusOnScreens, EnterPressesTheFocusedButtonAndThePopupTakesTheFocus) {
    engine::Button* play = MenuParts::FindButton(home->gameObject(), "btnStartMissionOrBuyFighter");
    ASSERT_NE(play, nullptr);
    Key("tab");
    // The limit of 40 presses makes an unreachable button fail the assertion below instead of
    // looping forever.
    for (int i = 0; i < 40 && focus()->Focused() != play; ++i) Key("tab");
    ASSERT_EQ(focus()->Focused(), play);
    Key("return");
    Run(0.8f);
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::Operations);
    MenuWidget* ops = GUIManager::PopupWidget(POPUP::Operations);
    ASSERT_TRUE(Active(ops));
    for (const engine::Button* b : focus()->Candidates()) EXPECT_TRUE(Under(b, ops)) << b->gameObject()->Name();
    Key("pad:b");  // the controller's B is back in the menus
    Run(0.8f);
    EXPECT_FALSE(Active(ops));
}

TEST_F(FocusOnScreens, SpaceInANameBeingTypedIsALetterAndOnlyEnterSubmits) {
    struct Case {
        const char* key;
        bool submits;
    };
    // Space has to run first: once Enter has stored the name, c->name would equal "Ava Hawk" in
    // the space case too.
    for (const Case& k : {Case{"space", false}, Case{"return", true}}) {
        SCOPED_TRACE(k.key);
        auto* w = Open<WidgetChangeName>(POPUP::ChangeName, "");
        ASSERT_NE(w, nullptr);
        auto* box = engine::FindWidget<engine::TextInput>(w->gameObject(), "txtName");
        ASSERT_NE(box, nullptr);
        box->SetValue("Ava Hawk");
        g->_UIRoot->SetFocus(box);
        Key(k.key);
        Run(0.8f);
        EXPECT_EQ(Active(w), !k.submits);
        EXPECT_EQ(c->name == "Ava Hawk", k.submits) << c->name;
        // Space leaves the popup open, so it is closed here and the Enter case starts from a newly
        // opened one.
        if (Active(w)) {
            GUIManager::GoBacK();
            Run(0.8f);
        }
    }
}

TEST_F(FocusOnScreens, TheMouseHidesTheRingAndEnterFallsBackToTheDefaultButton) {
    Key("right");
    ASSERT_TRUE(focus()->RingShown());
    input.InjectMousePosition({300, 300});
    Frame();
    Frame();
    EXPECT_FALSE(focus()->RingShown());
    // Confirm returns false while the ring is hidden, which tells its caller that no focused
    // button took the press.
    EXPECT_FALSE(focus()->Confirm());
}

TEST_F(FocusOnScreens, NoNavigationWhileFlying) {
    GUIManager::FlightControlsActive = 1;
    Key("tab");
    Key("up");
    EXPECT_FALSE(focus()->RingShown());
    // The flag belongs to GUIManager and not to this fixture's focus object, so it is put back;
    // the same key working again shows that the flag alone had blocked it.
    GUIManager::FlightControlsActive = 0;
    Key("up");
    EXPECT_TRUE(focus()->RingShown());
}

}  // namespace

namespace {
// The stick repeats by elapsed time: one step at once, none within the next 0.2 seconds, at least
// one more by about 0.6 seconds, and none after it returns to the centre.
TEST_F(FocusOnScreens, TheStickMovesOnceThenRepeatsWhileHeld) {
    Key("tab");
    ASSERT_TRUE(focus()->RingShown());
    engine::Button* start = focus()->Focused();
    std::vector<engine::Button*> visited{start};
    input.InjectControllerAxis("pad:lefty", 1.f);  // down (SDL's y grows downwards)
    Frame();
    visited.push_back(focus()->Focused());
    Run(0.2f);
    EXPECT_EQ(focus()->Focused(), visited.back());  // no repeat yet
    Run(0.4f);
    EXPECT_NE(focus()->Focused(), visited.back());  // held: it repeats
    input.InjectControllerAxis("pad:lefty", 0.f);
    Frame();
    engine::Button* rest = focus()->Focused();
    Run(1.f);
    EXPECT_EQ(focus()->Focused(), rest);
    // Without this, a first push that moved nothing would go unnoticed, since the check after 0.2
    // seconds only compares with the button recorded after that push.
    EXPECT_NE(visited[1], start);
}
}  // namespace

namespace {
// Unlike the stick, a held key has no timer here: 0.3 seconds of holding moves nothing, and the
// next step comes only with an injected repeat event.
TEST_F(FocusOnScreens, AHeldArrowStepsWithEachAutoRepeatAndOnlyThen) {
    Key("tab");
    ASSERT_TRUE(focus()->RingShown());
    input.InjectKey("down", true);
    Frame();
    engine::Button* first = focus()->Focused();
    Run(0.3f);
    EXPECT_EQ(focus()->Focused(), first) << "held without repeats: one step";
    input.InjectKeyRepeat("down");
    Frame();
    EXPECT_NE(focus()->Focused(), first) << "each auto-repeat steps on";
    input.InjectKey("down", false);
    Frame();
}
}  // namespace
