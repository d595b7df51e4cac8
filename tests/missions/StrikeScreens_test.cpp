// The mission's screens with the game's own tables and layouts: script texts
// in both languages, the message panel holding the game still, the pause
// menu, and the way from the results back to the hangar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aircraft/InputControls.h"
#include "core/GameState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "menus/MenuFixture.h"
#include "menus/MenuParts.h"
#include "menus/WidgetLoadScene.h"
#include "missions/MissionManager.h"
#include "missions/StrikeScreens.h"
#include "missions/WidgetPause.h"
#include "missions/WidgetStrike.h"
#include "missions/WidgetStrikeEnded.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "services/VideoADManager.h"

namespace {

using ScriptTexts = menutest::MenuFixture;

// A lookup that fails returns its key unchanged, so a result that differs from the key proves that
// the text was found. The loop ends on Persian, which the last check relies on.
TEST_F(ScriptTexts, TutorialAndCareerKeysResolveInBothLanguages) {
    for (const char* code : {"en", "fa"}) {
        SCOPED_TRACE(code);
        // Clears the previous language first, so a text missing from the new one cannot be
        // answered by the old.
        GameDic::Reset();
        SelectLanguage(code);
        // The scripts name their texts bare ("tut_1") or marked ("%tut_1%"); both find the text.
        for (const char* key : {"tut_1", "tut_1.1", "tut_8", "tut_obj_4"}) {
            const std::string text = GameDic::tutScript(key);
            EXPECT_NE(text, key);
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_EQ(GameDic::tutScript("%" + std::string(key) + "%"), text);
        }
        for (const char* key : {"david_name", "girl_name", "admiral_name"}) {
            EXPECT_NE(GameDic::careerScript(key), key);
            EXPECT_EQ(GameDic::careerScript("%" + std::string(key) + "%"), GameDic::careerScript(key));
        }
        // A miss shows the key as the script wrote it; the tables do not mix.
        EXPECT_EQ(GameDic::tutScript("%no_such_text%"), "%no_such_text%");
        EXPECT_EQ(GameDic::careerScript("tut_1"), "tut_1");
        EXPECT_EQ(GameDic::tutScript("david_name"), "david_name");
    }
    // The search is tied to position 0, so this asks only whether the text starts with the English
    // word.
    EXPECT_EQ(GameDic::tutScript("tut_1").rfind("Welcome", 0), std::string::npos) << "the Persian text, not English";
}

// Each test begins inside a running mission screen, with operation 0 and mission 0 selected. The
// hangar loader is replaced by a recorder, so leaving the results shows up in `calls` as "hangar
// career" or "hangar home".
class StrikeScreensTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        RegisterStrikeScreens();
        MissionState::OperationUID = 0;
        MissionState::MissionNo = 0;
        LiveProfile::Client = std::make_unique<GameClient>();
        g = MakeMenus();
        ASSERT_TRUE(g);
        // Kept so that TearDown can remove the recorder, which captures `this`.
        saved = WidgetLoadScene::Loads;
        WidgetLoadScene::Loads.hangar = [this](bool career) {
            calls.push_back(std::string("hangar ") + (career ? "career" : "home"));
        };
        Run(0.6f);
        GUIManager::GoToSection(SECTION::Strike);
        GameState::Mode = GameMODE::Strike;
        Run(1.f);
        // The screen publishes itself through this static pointer. It is read only after the
        // section has been opened and given a second, and is checked to be active before the tests
        // use it.
        strike = WidgetStrike::Me;
        ASSERT_TRUE(strike);
        ASSERT_TRUE(Active(strike));
    }
    void TearDown() override {
        WidgetLoadScene::Loads = saved;
        // Static and set by one of the tests; left on, it would close the messages of the tests
        // that follow at once.
        MissionManager::AutoDismissDialogs = false;
        engine::Time::SetScale(1);
        LiveProfile::Client.reset();
        MenuFixture::TearDown();
    }

public:  // the cases' dismissals reach them
    // Holds the button for one frame and releases it for another, so two calls in a row count as
    // two separate presses.
    void Press(const char* button) {
        input.InjectButton(button, true);
        Frame();
        input.InjectButton(button, false);
        Frame();
    }
    std::string Text(MenuWidget* w, const char* label) {
        auto* l = engine::FindWidget<engine::Label>(w->gameObject(), label);
        return l ? l->Text() : "<no " + std::string(label) + ">";
    }
    engine::GameObject* Panel() { return strike->gameObject()->FindDeep("objMessage"); }
    MenuWidget* Pause() { return GUIManager::PopupWidget(POPUP::PauseMenu); }

    GUIManager* g = nullptr;
    WidgetStrike* strike = nullptr;
    WidgetLoadScene::Loader saved;
    std::vector<std::string> calls;
};

// Checks the concrete classes, since another widget in the same slot would also be non-null.
TEST_F(StrikeScreensTest, TheScreensAreTheMissionsOwn) {
    EXPECT_NE(dynamic_cast<WidgetPause*>(Pause()), nullptr);
    EXPECT_NE(dynamic_cast<WidgetStrikeEnded*>(GUIManager::SectionWidget(SECTION::StrikeEnd)), nullptr);
}

// Opening a message stops time, and closing it must bring back the scale from before, whichever
// way it is closed. The starting scale is 0.5 because a close that simply set 1 would pass
// unnoticed at normal speed.
TEST_F(StrikeScreensTest, AMessageHoldsTheGameUntilDismissedAndRestoresTheScale) {
    struct Case {
        const char* name;
        std::function<void(StrikeScreensTest&)> dismiss;
    } cases[] = {
        {"click", [](StrikeScreensTest& t) { t.Panel()->GetComponent<engine::Widget>()->Click(); }},
        {"enter", [](StrikeScreensTest& t) { t.Press("Submit"); }},
        {"back key", [](StrikeScreensTest& t) { t.Press("Pause"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time::SetScale(0.5f);
        strike->OpenMessage("Lieutenant", "Hello there");
        // By now the scale is already 0. Saving it again would make the close restore 0 and leave
        // the game frozen.
        strike->OpenMessage("Lieutenant", "Second line");  // replaces the text, keeps the saved scale
        EXPECT_EQ(engine::Time::Scale(), 0.f);
        ASSERT_TRUE(Panel()->ActiveSelf());
        EXPECT_EQ(Text(strike, "lblMessageName"), "Lieutenant");
        EXPECT_EQ(Text(strike, "lblMessageText"), "Second line");
        Run(1.f);
        EXPECT_TRUE(strike->MessageOpen()) << "a player's message waits for the player";
        c.dismiss(*this);
        EXPECT_FALSE(strike->MessageOpen());
        EXPECT_FALSE(Panel()->ActiveSelf());
        EXPECT_EQ(engine::Time::Scale(), 0.5f);
        EXPECT_FALSE(Active(Pause())) << "the key that closed the message does not pause";
    }
}

// Switches language and operation between cases on the same panel, so the wave row has to appear
// and vanish again: operation 1 shows it, 0 and 3 do not.
TEST_F(StrikeScreensTest, HoldingTabShowsTheScorePanelWithTheMissionsFigures) {
    struct Case {
        const char* lang;
        int operation;
        bool wave;  // only an endless mission counts waves
    } cases[] = {{"en", 1, true}, {"en", 0, false}, {"fa", 1, true}, {"fa", 3, false}};
    engine::GameObject* panel = strike->gameObject()->FindDeep("objScorePanel");
    ASSERT_TRUE(panel);
    auto value = [&](const char* row) {
        engine::GameObject* r = panel->FindChild(row);
        auto* l = r ? engine::FindWidget<engine::Label>(r, "lblValue") : nullptr;
        return l ? l->Text() : std::string("<none>");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " operation " + std::to_string(c.operation));
        SelectLanguage(c.lang);
        MissionState::OperationUID = c.operation;
        MissionManager::MissionScore = 1234;
        MissionManager::WaveNo = 7;
        ASSERT_TRUE(InputControls::OnScorePanel) << "the overlay takes the Tab key";
        EXPECT_FALSE(panel->ActiveSelf());
        // Calls the handler directly in place of the Tab key; true stands for held and false for
        // released. The panel is checked after a frame each time.
        InputControls::OnScorePanel(true);
        Frame();
        ASSERT_TRUE(panel->ActiveSelf());
        EXPECT_EQ(value("rowScore"), MenuParts::N0(1234));
        EXPECT_EQ(panel->FindChild("rowWave")->ActiveSelf(), c.wave);
        if (c.wave) {
            EXPECT_EQ(value("rowWave"), MenuParts::N0(7));
        }
        MissionManager::MissionScore = 1300;  // while held it follows the mission
        Frame();
        EXPECT_EQ(value("rowScore"), MenuParts::N0(1300));
        // The captions stand where the language begins to read.
        const float caption = panel->FindChild("rowScore")->FindChild("lblCaption")->transform()->LocalPosition().x;
        // The sign of x tells the side: Persian reads from the right, so its caption must be right
        // of the centre, and the English one must not be.
        EXPECT_EQ(caption > 0, std::string(c.lang) == "fa") << caption;
        InputControls::OnScorePanel(false);
        Frame();
        EXPECT_FALSE(panel->ActiveSelf());
    }
    // Static figures, set back so that later tests do not start with this mission's score and
    // wave.
    MissionManager::MissionScore = 0;
    MissionManager::WaveNo = 0;
}

// A press while the text is still being typed only fills it in; the next one closes the panel.
// This keeps an impatient tap from throwing away a message nobody has read.
TEST_F(StrikeScreensTest, TheFirstTapCompletesATypedMessageTheSecondClosesIt) {
    const std::string text = "A long message that takes its time to type out on the panel";
    strike->OpenMessage("Admiral", text, "portrait Admiral");
    auto* face = engine::FindWidget<engine::Sprite>(strike->gameObject(), "texMain");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->SpriteName(), "portrait Admiral");
    // One frame is enough to start the typing but not to finish it, so the typed label must be
    // shorter than the text.
    Frame();
    ASSERT_TRUE(strike->MessageTyping());
    EXPECT_LT(Text(strike, "lblMessageTyped").size(), text.size()) << "typed a character at a time";
    Press("Submit");
    EXPECT_TRUE(strike->MessageOpen()) << "the first tap only completes the text";
    EXPECT_FALSE(strike->MessageTyping());
    // The typed copy carries the full text, broken where the panel wraps it.
    std::string shown = Text(strike, "lblMessageTyped");
    // The panel breaks the text at spaces, so turning each line break back into a space must give
    // the original string exactly.
    for (char& c : shown)
        if (c == '\n') c = ' ';
    EXPECT_EQ(shown, text);
    // Completing the text must not let the game run on; only the closing press does that.
    EXPECT_EQ(engine::Time::Scale(), 0.f);
    Press("Submit");
    EXPECT_FALSE(strike->MessageOpen());
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    // A message without a speaker's picture shows the blank one.
    strike->OpenMessage("", "x");
    // The picture is the same sprite as before, so without an explicit blank the Admiral would
    // stay beside a message that is not his.
    EXPECT_EQ(face->SpriteName(), "portrait Blank");
}

// The message itself has stopped game time, so its countdown must run on time that the scale does
// not slow, or it would never end. The two runs stop half a second before and half a second after
// MessageSeconds.
TEST_F(StrikeScreensTest, UnattendedRunsDismissTheirMessages) {
    strike->OpenMessage("", "headless");
    Run(WidgetStrike::MessageSeconds - 0.5f);
    EXPECT_TRUE(strike->MessageOpen());
    Run(1.f);
    EXPECT_FALSE(strike->MessageOpen());
    EXPECT_EQ(engine::Time::Scale(), 1.f);

    // With this flag a single frame is enough to close a message, with no countdown.
    MissionManager::AutoDismissDialogs = true;
    strike->OpenMessage("", "autopilot");
    Frame();
    EXPECT_FALSE(strike->MessageOpen());
    EXPECT_EQ(engine::Time::Scale(), 1.f);
}

// The pause has to remember the scale it found. A value of 0.3 tells a real restore from a reset
// to normal speed.
TEST_F(StrikeScreensTest, PauseAndResumeRestoreThePreviousScale) {
    engine::Time::SetScale(0.3f);
    Press("Pause");
    ASSERT_TRUE(Active(Pause()));
    EXPECT_EQ(engine::Time::Scale(), 0.f);
    auto* resume = engine::FindWidget<engine::Button>(Pause()->gameObject(), "btnResume");
    ASSERT_TRUE(resume);
    resume->Press();
    // Checked before any further frame, so the scale comes back with the press itself and does not
    // wait for the menu to finish hiding.
    EXPECT_EQ(engine::Time::Scale(), 0.3f) << "not 1: a slowed game stays slowed";
    Run(1.f);
    EXPECT_FALSE(Active(Pause()));
    EXPECT_EQ(engine::Time::Scale(), 0.3f);
}

// Follows a quit from the pause menu through the results to the hangar, with a real mission
// manager to record the ending.
TEST_F(StrikeScreensTest, QuitEndsTheMissionOnceAndTheResultsLeadToTheHangar) {
    auto* mm = engine::GameObject::Create("MissionManager")->AddComponent<MissionManager>();
    mm->BeginMissionState();
    GameState::Mode = GameMODE::Strike;
    MissionState::MissionNo = 4;
    // The list of endings is static and may already hold entries, so the test compares its growth
    // and not its size.
    const std::size_t reasons = MissionManager::EndReasonList.size();
    Press("Pause");
    auto* quit = engine::FindWidget<engine::Button>(Pause()->gameObject(), "btnExit");
    ASSERT_TRUE(quit);
    quit->Press();
    // Pausing had set the scale to 0. Quitting must release it at once, or the results would open
    // in stopped time.
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    EXPECT_TRUE(mm->MissionEnded());
    EXPECT_EQ(MissionManager::EndReason, END_REASON::ToHangar);
    WidgetPause::QuitMission();  // a second quit changes nothing
    Run(2.f);
    EXPECT_EQ(MissionManager::EndReasonList.size(), reasons + 1) << "paid once";
    EXPECT_EQ(MissionManager::EndReasonList.back(), END_REASON::ToHangar);
    ASSERT_EQ(GUIManager::CurrentSection(), SECTION::StrikeEnd);
    // The reason travels to the results screen as the section's data, in text form.
    EXPECT_EQ(GUIManager::CurrentSectionData(), "ToHangar");
    // Quitting only opens the results. The hangar is loaded by the button there, which is pressed
    // next.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Text(GUIManager::SectionWidget(SECTION::StrikeEnd), "lblResult"), "%mission_left%");
    engine::FindWidget<engine::Button>(GUIManager::SectionWidget(SECTION::StrikeEnd)->gameObject(), "btnToHangar")
        ->Press();
    Run(2.f);
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::LoadScene);
    // Mission 4 of operation 0 belongs to the career, so the player returns to the career page.
    EXPECT_EQ(calls, (std::vector<std::string>{"hangar career"}));
}

// The return page depends on the mission and not on the result: a career mission leads to the
// career page after a victory or a lost connection alike, while the tutorial and an endless
// mission lead home.
TEST_F(StrikeScreensTest, ResultsShowTheMissionAndGoBackToTheRightHangarPage) {
    struct Case {
        int operation, mission;
        const char* reason;
        const char* title;
        const char* call;
    } cases[] = {
        {0, 3, "Victory", "%victory%", "hangar career"},
        {0, 0, "Defeat", "%defeat%", "hangar home"},  // the tutorial goes home
        {1, 2, "Victory", "%victory%", "hangar home"},
        {0, 5, "LostConnection", "%lost_connection%", "hangar career"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Emptied for each case, so the final comparison sees only that case's load.
        calls.clear();
        MissionState::OperationUID = c.operation;
        MissionState::MissionNo = c.mission;
        MissionManager::MissionScore = 1234;
        MissionManager::ResultGold = 56;
        MissionManager::ResultXP = 78;
        engine::Time::SetScale(3);  // the fast-forward of the score animation
        GUIManager::GoToSection(SECTION::StrikeEnd, c.reason);
        Run(1.f);
        auto* end = dynamic_cast<WidgetStrikeEnded*>(GUIManager::SectionWidget(SECTION::StrikeEnd));
        ASSERT_TRUE(end);
        // The results must return to normal speed by themselves; the test sets 3 just before
        // opening them.
        EXPECT_EQ(engine::Time::Scale(), 1.f);
        EXPECT_TRUE(end->gameObject()->FindDeep("btnToHangar")->ActiveInHierarchy()) << "always a way out";
        EXPECT_EQ(Text(end, "lblResult"), c.title);  // no language loaded: the key shows
        // The score is printed with a thousands separator, so 1234 becomes "1,234".
        EXPECT_EQ(Text(end, "lblScore"), "1,234");
        EXPECT_EQ(Text(end, "lblPrize"), "56");
        EXPECT_EQ(Text(end, "lblXP"), "78");
        engine::FindWidget<engine::Button>(end->gameObject(), "btnToHangar")->Press();
        Run(2.f);
        EXPECT_EQ(calls, (std::vector<std::string>{c.call}));
    }
}

}  // namespace

namespace {

// Leaving for the hangar uses the hangar count for every kind here except the tutorial, and
// playing again uses the count of the mission's own kind. The result -1 means that no ad is due.
TEST(ResultsInterstitial, EachWayOutCountsItsOwnKindOfMission) {
    AdSettings ads;
    // The four counts differ on purpose, so the number returned shows which setting was read.
    ads.IntADHangarCount = 3;
    ads.IntADCareerCount = 4;
    ads.IntADSurvivalCount = 5;
    ads.IntADOnlineCount = 6;
    struct Case {
        const char* name;
        int operation, missionNo;
        bool toHangar;
        int count;
    };
    for (const Case& k : std::vector<Case>{
             {"hangar after a career mission", 0, 2, true, 3},
             {"hangar after the tutorial: none", 0, 0, true, -1},
             {"hangar after an endless mission", 1, 4, true, 3},
             {"hangar after an online battle", 3, 1, true, 3},
             {"career again", 0, 2, false, 4},
             {"the tutorial again: none", 0, 0, false, -1},
             {"endless again", 1, 4, false, 5},
             {"endless mission 0 again", 1, 0, false, 5},
             {"online again", 2, 1, false, 6},
         }) {
        // Mission number 0 is special only in operation 0: there a replay gives -1, while endless
        // mission 0 still gets its count of 5.
        EXPECT_EQ(WidgetStrikeEnded::InterstitialCount(k.operation, k.missionNo, k.toHangar, ads), k.count) << k.name;
    }
}

}  // namespace
