// The strike's way in and out with the game's own database and layouts: the
// intro of every mission kind and what it starts, the online respawn wait and
// its price, and the results' buttons to play again or fly the next mission.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "database/CommonDB.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "menus/MenuFixture.h"
#include "menus/MenuParts.h"
#include "menus/WidgetLoadScene.h"
#include "missions/MissionManager.h"
#include "missions/MissionSounds.h"
#include "missions/StrikeScreens.h"
#include "missions/WidgetStrikeBegin.h"
#include "missions/WidgetStrike.h"
#include "missions/WidgetStrikeEnded.h"
#include "missions/WidgetWaiting4Spawn.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"

namespace {

// Each test starts from a loaded database, registered mission screens, English texts and a fresh
// client. The loading screen's three loaders are swapped for recorders that append to `calls`, so
// a test reads what would have been loaded, for example "story 4#0" for mission 4 from checkpoint
// 0, while nothing is loaded. Nearly everything touched here is static and outlives the test,
// which is why TearDown has so much to put back.
class StrikeFlowTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so a table that fails to load
        // is reported once with its own error text instead of as many odd screen failures.
        ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
        RegisterStrikeScreens();
        SelectLanguage("en");
        MissionState::OperationUID = 0;
        MissionState::MissionNo = 1;
        MissionState::CheckPoint = 0;
        LiveProfile::Client = std::make_unique<GameClient>();
        MissionSounds::Reset();
        ASSERT_TRUE(MakeMenus());
        // Copied before the loaders are replaced. The recorders capture `this`, so they must not
        // stay installed after the fixture is gone.
        saved_ = WidgetLoadScene::Loads;
        WidgetLoadScene::Loads.hangar = [this](bool career) {
            calls.push_back(career ? "hangar career" : "hangar home");
        };
        WidgetLoadScene::Loads.story = [this](int n, int c) {
            calls.push_back("story " + std::to_string(n) + "#" + std::to_string(c));
        };
        WidgetLoadScene::Loads.endless = [this](int n) { calls.push_back("endless " + std::to_string(n)); };
        Run(0.6f);
    }
    void TearDown() override {
        WidgetLoadScene::Loads = saved_;
        // Tests install a lambda that refers to a counter on their own stack. That counter no
        // longer exists here, so the callback has to be dropped.
        WidgetWaiting4Spawn::Respawn = nullptr;
        WidgetWaiting4Spawn::PlayerSpawnDelay = 0;
        MissionManager::LastPrize = 0;
        engine::Time::SetScale(1);
        LiveProfile::Client.reset();
        MissionSounds::Reset();
        CommonDB::Reset();
        MenuFixture::TearDown();
    }
    // Gives null when the section has no widget or when its widget is not a T, so a check of the
    // result also checks the class of the screen.
    template <class T>
    T* Section(SECTION s) {
        return dynamic_cast<T*>(GUIManager::SectionWidget(s));
    }
    // Looks at the whole parent chain: an object that is itself active but sits under a hidden
    // parent counts as not shown. A null widget or an unknown name also gives false, so a false
    // result does not tell hidden from absent.
    bool Shown(MenuWidget* w, const char* name) {
        engine::GameObject* o = w ? w->gameObject()->FindDeep(name) : nullptr;
        return o && o->ActiveInHierarchy();
    }
    // A missing label comes back as a marker such as "<no lblNextWave>", so a failed comparison
    // names the label. The widget itself must not be null.
    std::string Text(MenuWidget* w, const char* label) {
        auto* l = engine::FindWidget<engine::Label>(w->gameObject(), label);
        return l ? l->Text() : "<no " + std::string(label) + ">";
    }
    // Searches for the base Widget, so it reaches plain click areas such as "BackCollider" as well
    // as buttons. The assertion leaves only this helper; the calling test carries on after it.
    void Click(MenuWidget* w, const char* name) {
        auto* b = engine::FindWidget<engine::Widget>(w->gameObject(), name);
        ASSERT_TRUE(b) << name;
        b->Click();
    }
    // Searches everything logged since the last MissionSounds::Reset(), so a test that repeats a
    // cue must reset between its cases.
    bool Played(const std::string& what) {
        const auto& p = MissionSounds::Played();
        return std::find(p.begin(), p.end(), what) != p.end();
    }
    std::vector<std::string> calls;

private:
    WidgetLoadScene::Loader saved_;
};

// The kind comes from the two mission numbers: operation 0 with mission 0 is the tutorial,
// operation 0 with mission 3 a career mission, operation 1 an endless one. Each intro is sampled
// twice, once while it must still play and once when it must be over.
TEST_F(StrikeFlowTest, EveryMissionKindHasItsIntroThatEndsWithTheEngineStart) {
    struct Case {
        int operation, mission;
        const char* kind;
        float stillPlayingAt, doneBy;  // seconds of game time after the intro opened
    } cases[] = {
        {0, 0, "tutorial", 6, 25},
        {0, 3, "career", 0.2f, 4},
        {1, 2, "endless", 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MissionState::OperationUID = c.operation;
        MissionState::MissionNo = c.mission;
        // Without this the "cue:jet" of the previous case would still be in the log and break the
        // check that the engine is silent early on.
        MissionSounds::Reset();
        EXPECT_EQ(WidgetStrikeBegin::Kind(), c.kind);
        GUIManager::GoToSection(SECTION::StrikeBegin);
        auto* intro = Section<WidgetStrikeBegin>(SECTION::StrikeBegin);
        ASSERT_TRUE(intro);
        Run(c.stillPlayingAt);
        EXPECT_TRUE(intro->Playing());
        EXPECT_FALSE(Played("cue:jet")) << "the engine starts at the end";
        if (std::string(c.kind) == "tutorial") {
            EXPECT_TRUE(Shown(intro, "objTutorial"));
            EXPECT_FALSE(Shown(intro, "lblMainText"));
        } else {
            EXPECT_EQ(Text(intro, "lblMainText"), WidgetStrikeBegin::Title());
            // Rules out the comparison above passing on two empty strings.
            EXPECT_FALSE(WidgetStrikeBegin::Title().empty());
        }
        // Runs only the remainder, so the times count from the opening: the tutorial gets 6 and
        // then 19 seconds, 25 in all.
        Run(c.doneBy - c.stillPlayingAt);
        EXPECT_FALSE(intro->Playing());
        EXPECT_TRUE(Played("cue:jet"));
        // Leaves the intro so that the next case enters it anew.
        GUIManager::GoToSection(SECTION::Strike);
        Run(0.5f);
    }
    // A career mission's description is its row's name, typed out in full.
    MissionState::OperationUID = 0;
    MissionState::MissionNo = 2;
    GUIManager::GoToSection(SECTION::StrikeBegin);
    // Longer than the 4 seconds in which the career intro above has to finish, so the typing is
    // done when the label is read.
    Run(6);
    EXPECT_EQ(Text(Section<WidgetStrikeBegin>(SECTION::StrikeBegin), "lblDescription"),
              WidgetStrikeBegin::Description());
    // Pins the actual row name; the check before it only shows that label and function agree.
    EXPECT_EQ(WidgetStrikeBegin::Description(), "Border Skirmish");
}

// The price is proportional to the wait: the full delay costs the full price, half of it half, and
// double the delay costs double, so there is no upper cap. Zero and negative waits cost nothing,
// and a wait that is not a number is charged as one full delay.
TEST_F(StrikeFlowTest, TheRespawnPriceFollowsTheWaitLeft) {
    const float d = CommonDB::RespawnDelay;
    const int cost = CommonDB::RespawnCost;
    struct Case {
        float delay;
        int price;
    } cases[] = {{d, cost}, {d / 2, cost / 2}, {2 * d, 2 * cost}, {0, 0}, {-3, 0}, {NAN, cost}};
    for (const Case& c : cases) EXPECT_EQ(WidgetWaiting4Spawn::Price(c.delay), c.price) << c.delay;
}

// Walks one screen through three stages: too little gold, a paid respawn, and a free one after
// waiting. The counter and the gold are checked together, since a spawn without payment or a
// payment without a spawn would both be wrong.
TEST_F(StrikeFlowTest, ARespawnIsPaidFirstOrFreeOnceTheWaitIsOver) {
    int spawned = 0;
    WidgetWaiting4Spawn::Respawn = [&spawned] { ++spawned; };
    // Twice the base delay makes the price twice the base cost, so a screen that simply showed the
    // base cost would be caught.
    WidgetWaiting4Spawn::PlayerSpawnDelay = 2 * CommonDB::RespawnDelay;
    const int price = WidgetWaiting4Spawn::Price(WidgetWaiting4Spawn::PlayerSpawnDelay);
    GUIManager::GoToSection(SECTION::Wait4Spawn);
    Run(0.5f);
    auto* wait = Section<WidgetWaiting4Spawn>(SECTION::Wait4Spawn);
    ASSERT_TRUE(wait);
    EXPECT_TRUE(Shown(wait, "btnRespawnPaid"));
    EXPECT_FALSE(Shown(wait, "btnRespawnFree"));
    EXPECT_EQ(Text(wait, "lblRespawnPrice"), MenuParts::N0(price));

    // Short of gold: nothing is spent and nobody flies.
    LiveProfile::Client->gold = price - 1;
    EXPECT_FALSE(wait->RespawnPaid());
    wait->RespawnFree();  // not offered before the wait is over
    EXPECT_EQ(spawned, 0);
    EXPECT_EQ(LiveProfile::Client->gold, price - 1);
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Wait4Spawn);

    // The 10 extra coins must be what is left, which proves that exactly the shown price was
    // taken.
    LiveProfile::Client->gold = price + 10;
    EXPECT_TRUE(wait->RespawnPaid());
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(LiveProfile::Client->gold, 10);
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Strike);

    // Wait it out: the free button replaces the paid one.
    Run(0.5f);
    GUIManager::GoToSection(SECTION::Wait4Spawn);
    // Half a second past the full delay, so the countdown has ended before the buttons are looked
    // at.
    Run(WidgetWaiting4Spawn::PlayerSpawnDelay + 0.5f);
    EXPECT_FALSE(Shown(wait, "btnRespawnPaid"));
    ASSERT_TRUE(Shown(wait, "btnRespawnFree"));
    Click(wait, "btnRespawnFree");
    EXPECT_EQ(spawned, 2);
    EXPECT_EQ(LiveProfile::Client->gold, 10) << "free";
}

// Victories in the career and the tutorial offer the next mission, while the other endings here
// offer the same one again. A retry keeps the checkpoint ("story 3#2" after losing mission 3 at
// checkpoint 2), but the next mission starts from 0 ("story 4#0").
TEST_F(StrikeFlowTest, TheResultsOfferPlayAgainOrTheNextMission) {
    int energyTime = 0;  // long ago: the energy is full
    // These hooks fix the clock at 10,000,000 and let each case choose the energy time. At 0 the
    // recharge is long complete; at 10,000,000 no recharge time has passed, so there is no energy
    // to spend.
    CommonDB::Profile.CurrentTimeRough = [] { return std::int64_t(10'000'000); };
    CommonDB::Profile.EnergyTime = [&energyTime] { return energyTime; };
    struct Case {
        const char* what;
        int operation, mission, checkPoint, prize, fighter;
        bool energy;
        const char* reason;
        bool playAgain, next, lastCheckpoint;
        const char* press;  // the button pressed at the end
        const char* call;   // what the loading screen was asked for ("" nothing)
    } cases[] = {
        {"career won", 0, 3, 2, 500, 2, true, "Victory", false, true, false, "btnNextMission", "story 4#0"},
        {"tutorial won", 0, 0, 0, 200, 0, true, "Victory", false, true, false, "btnNextMission", "story 1#0"},
        {"career lost", 0, 3, 2, 0, 0, true, "Defeat", true, false, true, "btnPlayAgain", "story 3#2"},
        {"career left at the top", 0, 5, 0, 0, 0, true, "ToHangar", true, false, false, "btnPlayAgain", "story 5#0"},
        {"endless", 1, 2, 0, 0, 0, true, "Defeat", true, false, false, "btnPlayAgain", "endless 2"},
        // Endless spends an energy on every start, as from the map: none left, no start.
        {"endless without energy", 1, 2, 0, 0, 0, false, "Defeat", true, false, false, "btnPlayAgain", ""},
        // Mission 4 needs fighter row 2: the button shows but holds.
        {"fighter too weak", 0, 3, 0, 500, 0, true, "Victory", false, true, false, "btnNextMission", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        MissionState::OperationUID = c.operation;
        MissionState::MissionNo = c.mission;
        MissionState::CheckPoint = c.checkPoint;
        MissionManager::LastPrize = c.prize;
        LiveProfile::Client->fighter_id = c.fighter;
        energyTime = c.energy ? 0 : 10'000'000;
        // Passes through the mission screen so that each case opens the results anew instead of
        // staying on the previous ones.
        GUIManager::GoToSection(SECTION::Strike);
        Run(0.5f);
        GUIManager::GoToSection(SECTION::StrikeEnd, c.reason);
        // Early enough that the rows are still appearing: the mission buttons must be absent, yet
        // the way to the hangar is already there.
        Run(0.3f);
        auto* end = Section<WidgetStrikeEnded>(SECTION::StrikeEnd);
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->Animating());
        EXPECT_FALSE(Shown(end, "btnPlayAgain") || Shown(end, "btnNextMission")) << "not before the rows";
        EXPECT_TRUE(Shown(end, "btnToHangar"));
        Run(4);
        EXPECT_FALSE(end->Animating());
        EXPECT_EQ(Shown(end, "btnPlayAgain"), c.playAgain);
        EXPECT_EQ(Shown(end, "btnNextMission"), c.next);
        EXPECT_EQ(Shown(end, "lblLastCheckpoint"), c.lastCheckpoint);
        const bool weak = std::string(c.what) == "fighter too weak";
        EXPECT_EQ(Shown(end, "lblFighterRequired"), weak);
        if (weak) {
            // The notice has to name the fighter that is needed, here the one in row 2, while the
            // player owns row 0.
            EXPECT_NE(Text(end, "lblFighterRequired").find(CommonDB::Fighters[2].Name), std::string::npos);
        }
        Click(end, c.press);
        Run(2);
        // Compares the whole list, so an extra load fails as well as a wrong one. An empty `call`
        // means that the press must load nothing.
        EXPECT_EQ(calls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(engine::Time::Scale(), 1.f);
    }
    // The energy hook refers to the local `energyTime`, so it must be removed before this function
    // returns.
    CommonDB::Profile = {};
}

// Both screens stay on view for a moment while they hide, and a second tap then reaches the same
// button. One tap's worth of loading, energy and gold is all that may be used.
TEST_F(StrikeFlowTest, ASecondTapWhileTheScreenLeavesStartsOrPaysNothingMore) {
    CommonDB::Profile.CurrentTimeRough = [] { return std::int64_t(10'000'000); };
    CommonDB::Profile.EnergyTime = [] { return 0; };  // long ago: the energy is full
    MissionState::OperationUID = 1;
    MissionState::MissionNo = 2;
    GameClient& c = *LiveProfile::Client;
    const int energyTime = c.energy_time;
    GUIManager::GoToSection(SECTION::StrikeEnd, "Defeat");
    Run(4.5f);
    auto* end = Section<WidgetStrikeEnded>(SECTION::StrikeEnd);
    ASSERT_TRUE(end && Shown(end, "btnPlayAgain"));
    Click(end, "btnPlayAgain");
    Click(end, "btnPlayAgain");  // the second tap of a double tap, during the hide
    Run(2);
    EXPECT_EQ(calls, std::vector<std::string>{"endless 2"});
    // Spending a point moves the client's energy time forward by one recharge period; two periods
    // would mean that the second tap also paid. The hook above only answers how much energy there
    // is, so this field still records the spending.
    EXPECT_EQ(c.energy_time, energyTime + CommonDB::EnergyRechargeDur) << "one energy point for one start";

    int spawned = 0;
    WidgetWaiting4Spawn::Respawn = [&spawned] { ++spawned; };
    WidgetWaiting4Spawn::PlayerSpawnDelay = 2 * CommonDB::RespawnDelay;
    GUIManager::GoToSection(SECTION::Wait4Spawn);
    Run(0.5f);
    auto* wait = Section<WidgetWaiting4Spawn>(SECTION::Wait4Spawn);
    ASSERT_TRUE(wait);
    const int price = WidgetWaiting4Spawn::Price(WidgetWaiting4Spawn::PlayerSpawnDelay);
    // Enough for three respawns, so a lack of gold cannot hide a double charge: one payment leaves
    // 2 * price, two would leave only one.
    c.gold = 3 * price;
    Click(wait, "btnRespawnPaid");
    Click(wait, "btnRespawnPaid");
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(c.gold, 2 * price);
    CommonDB::Profile = {};
}

// Finds the end of the career by stepping the mission number until no next mission is reported, so
// the test follows the script when missions are added.
TEST_F(StrikeFlowTest, TheLastCareerMissionHasNoNextOneAndAClickShowsAllRows) {
    // The last mission the script offers.
    MissionState::OperationUID = 0;
    MissionState::MissionNo = 1;
    while (WidgetStrikeEnded::NextCareerMission() > 0) ++MissionState::MissionNo;
    // Shows that the search really walked through the career and did not stop at the start.
    EXPECT_GT(MissionState::MissionNo, 10);
    ASSERT_LT(WidgetStrikeEnded::NextCareerMission(), 0);
    // A prize and a victory would normally bring up the next-mission button, so its absence below
    // comes from there being no mission to offer.
    MissionManager::LastPrize = 300;
    GUIManager::GoToSection(SECTION::StrikeEnd, "Victory");
    Run(0.3f);
    auto* end = Section<WidgetStrikeEnded>(SECTION::StrikeEnd);
    ASSERT_TRUE(end && end->Animating());
    // No time passes between this click and the checks, so the click itself must finish the rows.
    Click(end, "BackCollider");
    EXPECT_FALSE(end->Animating());
    EXPECT_FALSE(Shown(end, "btnNextMission"));
    EXPECT_FALSE(Shown(end, "btnPlayAgain"));
    EXPECT_TRUE(Shown(end, "btnToHangar"));
}

TEST_F(StrikeFlowTest, BannersShowOneAtATimeAndTheWaveOneSounds) {
    // The banner queue is static and could still hold entries from an earlier test.
    WidgetStrike::NextWaveEffects.clear();
    GameState::Mode = GameMODE::Strike;
    GUIManager::GoToSection(SECTION::Strike);
    Run(0.5f);
    WidgetStrike* strike = WidgetStrike::Me;
    ASSERT_TRUE(strike);
    // Both are asked for before any frame runs, so the second has to queue behind the first.
    WidgetStrike::ShowNextWaveEffect("Wave 3");
    WidgetStrike::ShowCheckpointEffect("Checkpoint");
    Run(0.5f);
    ASSERT_TRUE(strike->BannerShowing());
    EXPECT_TRUE(Shown(strike, "objNextWave"));
    EXPECT_EQ(Text(strike, "lblNextWave"), "Wave 3");
    EXPECT_TRUE(Played("cue:wave"));
    // With the half second before it, this stops 0.5 seconds short of the first banner's full
    // time. The next run crosses that point by the same margin, and the second banner must then be
    // up.
    Run(strike->BannerSeconds - 1.f);
    EXPECT_EQ(Text(strike, "lblNextWave"), "Wave 3") << "the second waits for the first";
    Run(1.f);
    EXPECT_EQ(Text(strike, "lblNextWave"), "Checkpoint");
    Run(strike->BannerSeconds + 0.5f);
    EXPECT_FALSE(strike->BannerShowing());
    EXPECT_FALSE(Shown(strike, "objNextWave"));
    GameState::Mode = GameMODE::Hangar;
}

}  // namespace
