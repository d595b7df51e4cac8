// Navigation with the game's own tables: sections, popups, back, the confirm
// key, and the loading screen's hand-over to the game manager.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/ui/Button.h"
#include "menus/WidgetLoadScene.h"
#include "menus/WidgetSplashScreen.h"
#include "core/MissionState.h"

namespace {
using menutest::MenuFixture;

// Builds the full set of menus for each test. The operation is zeroed before they are made because
// it is global and decides what going back from the Strike section does. S and P look up a screen
// by its value.
class GUIManagerTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        MissionState::OperationUID = 0;
        g = MakeMenus();
        ASSERT_TRUE(g);
    }
    MenuWidget* S(SECTION s) { return GUIManager::SectionWidget(s); }
    MenuWidget* P(POPUP p) { return GUIManager::PopupWidget(p); }
    // Takes one frame for the press and one for the release, so that a second call counts as a new
    // press and not as a key still held.
    void PressBack() {
        input.InjectButton("Pause", true);
        Frame();
        input.InjectButton("Pause", false);
        Frame();
    }
    GUIManager* g = nullptr;
};

TEST_F(GUIManagerTest, EveryValueHasAScreenAndTheStartShowsTheSplash) {
    // Goes by number from 1 to SelectMissionCareer, so a section with a higher value would not be
    // covered here.
    for (int i = 1; i <= int(SECTION::SelectMissionCareer); ++i)
        if (SECTION(i) != SECTION::SelectMissionDaily) {  // a value no screen uses
            EXPECT_NE(S(SECTION(i)), nullptr) << SectionName(SECTION(i));
        }
    for (POPUP p : {POPUP::Exit, POPUP::BuyAmmo, POPUP::RankUp, POPUP::SpinWheel, POPUP::PauseMenu, POPUP::Recommended})
        EXPECT_NE(P(p), nullptr) << PopupName(p);
    EXPECT_NE(g->ToastScreen, nullptr);
    EXPECT_NE(g->AlertScreen, nullptr);
    EXPECT_NE(g->SplashScreen, nullptr);
    EXPECT_NE(g->LoadMissionScreen, nullptr);
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::SplashScreen);
    // The screens all exist from the start and are switched by their active state: Home is already
    // there but off while the splash shows.
    EXPECT_TRUE(Active(S(SECTION::SplashScreen)));
    EXPECT_FALSE(Active(S(SECTION::Home)));
    EXPECT_FALSE(Active(P(POPUP::Exit)));
}

TEST_F(GUIManagerTest, GoToSectionSwapsScreensAndIgnoresTheCurrentOne) {
    GUIManager::GoToSection(SECTION::Missiles, "0#0#4");
    Run(1.f);
    EXPECT_FALSE(Active(S(SECTION::SplashScreen)));
    EXPECT_TRUE(Active(S(SECTION::Missiles)));
    // The data string is cut at each # into fields, so "0#0#4" arrives as three strings and not as
    // numbers.
    EXPECT_EQ(S(SECTION::Missiles)->widgetData, (std::vector<std::string>{"0", "0", "4"}));
    const auto historySize = GUIManager::History().size();
    GUIManager::GoToSection(SECTION::Missiles, "1#5#9");
    Run(1.f);
    EXPECT_EQ(GUIManager::History().size(), historySize) << "same section twice does nothing";
    EXPECT_EQ(S(SECTION::Missiles)->Field(0), "0") << "its new data is dropped";
}

TEST_F(GUIManagerTest, NewSectionWaitsOneAnimationForTheOldToLeave) {
    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    GUIManager::GoToSection(SECTION::Profile, "User");
    // At 0.2 seconds the old screen is already leaving while the new one has not begun to appear.
    // After another second they have changed places.
    Run(0.2f);
    EXPECT_EQ(S(SECTION::Profile)->ShowPercent, 0.f);
    EXPECT_LT(S(SECTION::Home)->ShowPercent, 1.f);
    Run(1.f);
    EXPECT_EQ(S(SECTION::Profile)->ShowPercent, 1.f);
    EXPECT_FALSE(Active(S(SECTION::Home)));
}

TEST_F(GUIManagerTest, BackOnHomeOpensExitAndBackClosesIt) {
    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    PressBack();
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::Exit);
    Run(0.5f);
    EXPECT_TRUE(Active(P(POPUP::Exit)));
    // The same key now acts on the open popup instead of the section: Exit closes and Home stays
    // current beneath it.
    PressBack();
    Run(0.6f);
    EXPECT_FALSE(Active(P(POPUP::Exit)));
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Home);
}

TEST_F(GUIManagerTest, BackSectionLeadsHome) {
    GUIManager::GoToSection(SECTION::Missiles, "0#0#4");
    Run(1.f);
    GUIManager::GoBacK();
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Home);
    // StrikeEnd has nothing to go back to, so the request leaves the current section as it is.
    GUIManager::GoToSection(SECTION::StrikeEnd, "x");
    Run(1.f);
    GUIManager::GoBacK();
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::StrikeEnd) << "no back section: nowhere";
}

// Operation 2 loads as an online one and operation 1 as the endless one, as the loading tests
// below show. A match shared with others cannot be paused, so only the second request opens the
// menu.
TEST_F(GUIManagerTest, BackOnStrikePausesOnlyOfflineOperations) {
    GUIManager::GoToSection(SECTION::Strike);
    Run(1.f);
    MissionState::OperationUID = 2;
    GUIManager::GoBacK();
    // Waits as long as the positive case below, so a pause menu opened by mistake would have had
    // time to appear.
    Run(0.5f);
    EXPECT_FALSE(Active(P(POPUP::PauseMenu)));
    MissionState::OperationUID = 1;
    GUIManager::GoBacK();
    Run(0.5f);
    EXPECT_TRUE(Active(P(POPUP::PauseMenu)));
}

// Popups stack: RankUp is opened first and BuyAmmo over it, with no frame between them. Going back
// removes the top one and makes the one beneath current at once, while the screens need their
// animation to follow.
TEST_F(GUIManagerTest, PopupWithoutBackPopupReopensTheOthersStillOpen) {
    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    GUIManager::ShowPopupMessage(POPUP::RankUp);
    GUIManager::ShowPopupMessage(POPUP::BuyAmmo, "7");
    Run(0.5f);
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::BuyAmmo);
    EXPECT_EQ(P(POPUP::BuyAmmo)->Field(0), "7");
    GUIManager::GoBacK();
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::RankUp) << "the popup beneath is current again";
    Run(0.6f);
    EXPECT_TRUE(Active(P(POPUP::RankUp)));
    EXPECT_FALSE(Active(P(POPUP::BuyAmmo)));
    EXPECT_EQ(GUIManager::OpenPopups(), (std::vector<POPUP>{POPUP::RankUp}));
}

TEST_F(GUIManagerTest, EndlessMapIconsAreDeselectedAfterBack) {
    int deselected = 0;
    GUIManager::DeselectEndlessMissions = [&] { ++deselected; };
    GUIManager::GoToSection(SECTION::SelectMissionEndless);
    Run(1.f);
    GUIManager::GoBacK();
    EXPECT_EQ(deselected, 1);
    // The callback refers to a local counter, so it must not outlive this test.
    GUIManager::DeselectEndlessMissions = nullptr;
}

TEST_F(GUIManagerTest, ConfirmKeyPressesTheOpenPopupsDefaultButton) {
    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    GUIManager::ShowPopupMessage(POPUP::RankUp);
    Run(0.5f);
    // The button stands alone, outside the popup, so a click can reach it only through btnDefault.
    auto* button = engine::GameObject::Create("btnOk")->AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick([&] { ++clicks; });
    P(POPUP::RankUp)->btnDefault = button;
    input.InjectButton("Submit", true);
    Frame();
    // Counted before the key is released, so it is the press that clicks, and it clicks once.
    EXPECT_EQ(clicks, 1);
    input.InjectButton("Submit", false);
    GUIManager::GoBacK();
    Run(0.6f);
    // Calls the default action directly, without the key, to show that the closed popup's button
    // is no longer used although it is still assigned.
    GUIManager::DefaultButtonPressed();
    EXPECT_EQ(clicks, 1) << "a closed popup has no default action";
}

// ---- the loading screen ----

class LoadSceneTest : public GUIManagerTest {
protected:
    // Swaps the four real loads for recorders that write each call as a line of text, so a test
    // can compare both the load chosen and its arguments. The loads are static, so the real ones
    // are kept and put back in TearDown.
    void SetUp() override {
        GUIManagerTest::SetUp();
        saved = WidgetLoadScene::Loads;
        // Filled by position: hangar, story, endless, online. A member added to or moved within
        // Loader has to be followed here.
        WidgetLoadScene::Loads = {
            [this](bool career) { calls.push_back(std::string("hangar ") + (career ? "career" : "home")); },
            [this](int m, int c) { calls.push_back("story " + std::to_string(m) + " " + std::to_string(c)); },
            [this](int m) { calls.push_back("endless " + std::to_string(m)); },
            [this](int op, int s) { calls.push_back("online " + std::to_string(op) + " " + std::to_string(s)); },
        };
        Run(0.6f);  // past the start-up's initialization
    }
    void TearDown() override {
        // The recorders hold this fixture's address, so the real loads return before the fixture
        // goes.
        WidgetLoadScene::Loads = saved;
        GUIManagerTest::TearDown();
    }
    WidgetLoadScene::Loader saved;
    std::vector<std::string> calls;
};

TEST_F(LoadSceneTest, HandsOverOnceWhenFadedIn) {
    GUIManager::GoToSection(SECTION::LoadScene, "1#3");
    Run(0.4f);
    EXPECT_TRUE(calls.empty()) << "not before the screen has faded in";
    Run(1.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"endless 3"}));
    // The screen stays up for two more seconds, in which a load started on every frame would show
    // as further calls.
    Run(2.f);
    EXPECT_EQ(calls.size(), 1u) << "once per show";
    EXPECT_EQ(g->LoadMissionScreen->Picture(), "picEndless");
    EXPECT_TRUE(g->LoadMissionScreen->gameObject()->FindDeep("picEndless")->ActiveSelf());
    EXPECT_FALSE(g->LoadMissionScreen->gameObject()->FindDeep("picHangar")->ActiveSelf());
}

// The first field picks the load: 0 is a story mission with two numbers, 2 to 4 are online
// operations with one, and Hangar takes the name of a screen. A request that fits none of these
// still ends in the home hangar, without a picture, so the player is not left on the loading
// screen.
TEST_F(LoadSceneTest, EveryRequestFormReachesItsLoad) {
    struct Case {
        std::string data, call, picture;
    } cases[] = {
        {"Hangar#Career", "hangar career", "picHangar"}, {"Hangar#Home", "hangar home", "picHangar"},
        {"0#2#1", "story 2 1", "picStory"},              {"2#4", "online 2 4", "picTeamOnline"},
        {"3#5", "online 3 5", "picFreeOnline"},          {"4#6", "online 4 6", "picBaseOnline"},
        {"x#y", "hangar home", ""},
    };
    for (const auto& c : cases) {
        calls.clear();
        // Leaving first is necessary: a request for the section already shown is ignored and its
        // data dropped, so the second case would not load.
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        GUIManager::GoToSection(SECTION::LoadScene, c.data);
        Run(1.5f);
        EXPECT_EQ(calls, (std::vector<std::string>{c.call})) << c.data;
        EXPECT_EQ(g->LoadMissionScreen->Picture(), c.picture) << c.data;
    }
    EXPECT_TRUE(Reported({"malformed request"}));
}

TEST_F(LoadSceneTest, BarsClampTheirValues) {
    // The kept range is 0.01 to 100, not 0 to 1: zero and negative values become 0.01, 0.5 and 1
    // stay as they are, and 250 becomes 100.
    struct Case {
        float in, kept;
    } cases[] = {{0.f, 0.01f}, {-3.f, 0.01f}, {0.5f, 0.5f}, {1.f, 1.f}, {250.f, 100.f}};
    for (const auto& c : cases) {
        GUIManager::SetSplashBar(c.in);
        EXPECT_FLOAT_EQ(g->SplashScreen->Percent(), c.kept) << c.in;
        // The manager gives back the value as it was set, -3 for -3, while the widget holds the
        // clamped one.
        EXPECT_FLOAT_EQ(GUIManager::SplashBar(), c.in);
        GUIManager::SetLoadBar(c.in);
        EXPECT_FLOAT_EQ(g->LoadMissionScreen->Percent(), c.kept) << c.in;
    }
    // The last case left the bar at 100, so reading 0.01 now can only come from the arrival of new
    // data.
    GUIManager::GoToSection(SECTION::LoadScene, "1#0");
    Run(0.2f);
    EXPECT_FLOAT_EQ(g->LoadMissionScreen->Percent(), 0.01f) << "new data restarts the bar";
}
// The same key press on the same screen is tried twice. With the flag at 1 it opens nothing, and
// with 0 it opens Exit, so the flag alone makes the difference.
TEST_F(GUIManagerTest, WhileFlightControlsAreActiveTheBackKeyIsTheirsAlone) {
    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    GUIManager::FlightControlsActive = 1;
    PressBack();
    Run(0.5f);
    EXPECT_FALSE(Active(P(POPUP::Exit))) << "the flight's controls go back; the menus leave the press alone";
    GUIManager::FlightControlsActive = 0;
    PressBack();
    Run(0.5f);
    EXPECT_TRUE(Active(P(POPUP::Exit)));
}
}  // namespace
