// The mission's side of a realtime match: remote aircraft steered and fired by
// their participants' messages, a participant who left flown by the AI, and
// one end however many reasons race for it.
#include <gtest/gtest.h>

#include <cmath>

#include "MissionFixture.h"
#include "forces/AIAirForce.h"
#include "flow/GameManager.h"
#include "missions/WidgetWaiting4Spawn.h"
#include "net/RealtimeManager.h"

namespace {

// Plays a match through RealtimeManager's static entry points, called directly as if messages had
// arrived, and reads the outcome from the aircraft (goal, fire requests, pilot mode) and from the
// mission's end reason. The fixture makes the mission an online operation and puts participants'
// aircraft on the manager's roster, where messages find them by pilot id. The ticket table needs
// no fixture and calls ScoreTicket on the static team scores. The respawn test swaps in a screen
// recorder. Much of this state is static, so tests put back what they change.
class OnlineMissionTest : public testsupport::MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        ASSERT_TRUE(CommonDB::LoadInfo(CommonDB::CommonDBInfo()));
        // Has to follow MissionFixture::SetUp, which sets the operation to 1; set earlier, the 2
        // would be overwritten and the mission would not be the online one these tests need.
        MissionManager::OperationUID = 2;
        RealtimeManager::MatchInfo::MyId = "player-id";
        ASSERT_TRUE(MissionManager::IsOnlineOperation());
    }
    void TearDown() override {
        // The id is static and would otherwise carry over into tests that run later in the same
        // process.
        RealtimeManager::MatchInfo::MyId.clear();
        MissionFixture::TearDown();
    }
    // A participant's aircraft; its gun is the missile row 0.
    AIAirForce* Aircraft(const std::string& id, int team, PILOT mode, engine::Vec3 at = engine::Vec3(0.f)) {
        auto* go = engine::GameObject::Create(id);
        go->transform()->SetPosition(at);
        auto* u = go->AddComponent<AIAirForce>();
        u->ResetFromDataBase(std::make_shared<Pilot>("Name" + id, id, team, mode, AI_MODE::Patroling), Gunner());
        mm->AddUnit(u, true);
        return u;
    }
};

TEST_F(OnlineMissionTest, PositionsSteerOnlyTheLiveAircraftOfTheirSender) {
    AIAirForce* remote = Aircraft("a1b2c3d4e5f6", 4, PILOT::Human, {10, 300, 10});
    AIAirForce* bot = Aircraft("bot-1", 4, PILOT::AI, {50, 300, 50});
    AIAirForce* gone = Aircraft("0f0f0f0f0f0f", 0, PILOT::Human, {90, 300, 90});
    // Killed before the goals are recorded below, so a later difference could come only from the
    // messages and not from the kill itself.
    gone->Kill(nullptr, nullptr, -1);
    const engine::Vec3 botGoal = bot->GoalPos, goneGoal = gone->GoalPos;

    RealtimeManager::RemotePos("a1b2c3d4e5f6", {700, 350, -600});  // inside the test level
    RealtimeManager::RemotePos("0f0f0f0f0f0f", {1, 2, 3});
    RealtimeManager::RemotePos("unknown", {4, 5, 6});
    EXPECT_EQ(remote->GoalPos, engine::Vec3(700, 350, -600));
    // A peer's position goes through the forces' gate: not a number changes nothing.
    RealtimeManager::RemotePos("a1b2c3d4e5f6", {std::nanf(""), 350, -600});
    // Same goal as before the bad message: the whole position is dropped, not just its x, and the
    // earlier goal stays in force.
    EXPECT_EQ(remote->GoalPos, engine::Vec3(700, 350, -600));
    EXPECT_EQ(bot->GoalPos, botGoal);
    EXPECT_EQ(gone->GoalPos, goneGoal);
}

TEST_F(OnlineMissionTest, RemoteShotsGoThroughTheGateAndASalvoMissileDoesNothing) {
    AIForce* player = PlayerUnit(0);
    AIAirForce* remote = Aircraft("a1b2c3d4e5f6", 4, PILOT::Human);
    struct Case {
        int slot;
        const char* target;
        bool fired;
        bool atPlayer;
    };
    // Each case in its own second: the gun's reload never refuses one.
    const std::vector<Case> cases = {
        {3, "player-id", false, false},  // one missile of a salvo: not replayed
        {1, "player-id", true, true},
        {1, "null", true, false},   // nothing locked
        {1, "bot-9", true, false},  // no such pilot: fired without a target
    };
    // The cases fall due at 5, 10, 15 and 20 s of game time; the loop steps frames of 0.1 s until
    // the clock gets there.
    double t = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " at " + c.target);
        t += 5;
        while (engine::Time::Now() < t) app->StepFrame(0.1);
        // Counted after the waiting frames, so a request made during them is not mistaken for the
        // message's own.
        const std::size_t before = remote->Requests.size();
        RealtimeManager::RemoteShot("a1b2c3d4e5f6", c.slot, c.target);
        // Must be an ASSERT: reading back() below needs at least one request, and the first case
        // is expected to add none.
        ASSERT_EQ(remote->Requests.size(), before + (c.fired ? 1 : 0));
        if (c.fired) {
            EXPECT_EQ(remote->Requests.back().slot, c.slot);
            // Identity with the player's unit is what is compared, so a shot with no target gives
            // false, which matches atPlayer for "null" and "bot-9".
            EXPECT_EQ(remote->Requests.back().target.Get() == player, c.atPlayer);
        }
    }
}

// Two human aircraft, one departure: the second shows that the switch to the AI is made by id and
// does not touch the other participants.
TEST_F(OnlineMissionTest, AParticipantWhoLeftIsFlownByTheAi) {
    AIAirForce* left = Aircraft("a1b2c3d4e5f6", 4, PILOT::Human);
    AIAirForce* stays = Aircraft("0f0f0f0f0f0f", 0, PILOT::Human);
    RealtimeManager::PlayerLeft("a1b2c3d4e5f6");
    EXPECT_EQ(left->MyPilot->PilotMode, PILOT::AI);
    EXPECT_EQ(stays->MyPilot->PilotMode, PILOT::Human);
    // From then on its own messages no longer fire its weapons.
    EXPECT_FALSE(left->RemoteShot(nullptr, 1, 0));
}

// Here the departure is already listed when the aircraft is spawned, so the mode has to be settled
// by SpawnOnlineAIAirForce and not by a PlayerLeft call. The "bot-2" case is under the AI without
// being in the list.
TEST_F(OnlineMissionTest, AParticipantWhoLeftBeforeItsSpawnComesUnderTheAi) {
    // The announcement can come while the mission still loads, before the aircraft exist.
    RealtimeManager::MatchInfo::Left = {"a1b2c3d4e5f6"};
    struct Case {
        const char* id;
        PILOT expected;
    } cases[] = {{"a1b2c3d4e5f6", PILOT::AI}, {"0f0f0f0f0f0f", PILOT::Human}, {"bot-2", PILOT::AI}};
    for (const auto& c : cases) {
        MissionManager::OnlinePlayer p;
        p.sharedData.id = c.id;
        p.sharedData.name = c.id;
        p.sharedData.team = 4;
        AIAirForce* u = manager->SpawnOnlineAIAirForce(p);
        ASSERT_NE(u, nullptr) << c.id;
        EXPECT_EQ(u->MyPilot->PilotMode, c.expected) << c.id;
    }
    // The list is static; left filled, it would put a later spawn with the same id under the AI.
    RealtimeManager::MatchInfo::Left.clear();
}

TEST_F(OnlineMissionTest, TheFirstEndReasonWinsAndALostLinkEndsOnce) {
    struct Case {
        const char* name;
        bool victoryFirst;
        END_REASON expected;
    };
    for (const Case& c : {Case{"lost link alone", false, END_REASON::LostConnection},
                          Case{"victory first", true, END_REASON::Victory}}) {
        SCOPED_TRACE(c.name);
        // Reopens the mission for each case. Without it the second round would still be ended by
        // the lost connection, and its Victory would be refused.
        manager->BeginMissionState();
        if (c.victoryFirst) {
            EXPECT_TRUE(manager->EndMission(END_REASON::Victory, END_CAM::FarCamera, 2.5f));
        }
        RealtimeManager::LostConnection();
        // A repeated loss must be harmless: the reason checked below is still the first one given,
        // LostConnection in one case and Victory in the other.
        RealtimeManager::LostConnection();
        EXPECT_TRUE(manager->MissionEnded());
        EXPECT_EQ(MissionManager::EndReason, c.expected);
        EXPECT_FALSE(manager->EndMission(END_REASON::Defeat, END_CAM::FarCamera, 0));
    }
}

}  // namespace

namespace {

// ScoreTicket adds the kill to the killer's team if it counts and returns an end reason once the
// limit is reached, as seen by the team in its last argument, here 0. In operation 2 a score of 9
// becomes 10 and gives Victory if team 0 scored, Defeat if team 4 did. In operation 4 the limit is
// 4 and ships count instead of aircraft.
TEST(OnlineTickets, KillsAndSinkingsEndTheMatchForTheRightSide) {
    struct Case {
        const char* name;
        int operation, killerTeam, killedTeam;
        bool killedIsAir;
        int before;  // the killer team's score before this kill
        bool counts;
        std::optional<END_REASON> end;  // for a player on team 0
    };
    const std::vector<Case> cases = {
        {"team: ninth kill", 2, 0, 4, true, 8, true, std::nullopt},
        {"team: tenth kill by us", 2, 0, 4, true, 9, true, END_REASON::Victory},
        {"team: tenth kill by them", 2, 4, 0, true, 9, true, END_REASON::Defeat},
        {"team: a ship does not count", 2, 0, 4, false, 9, false, std::nullopt},
        {"team: friendly fire does not count", 2, 4, 4, true, 9, false, std::nullopt},
        {"free-for-all: another pilot's tenth", 3, 5, 2, true, 9, true, END_REASON::Defeat},
        {"free-for-all: our tenth", 3, 0, 6, true, 9, true, END_REASON::Victory},
        {"naval: third sinking", 4, 0, 4, false, 2, true, std::nullopt},
        {"naval: fourth sinking by us", 4, 0, 4, false, 3, true, END_REASON::Victory},
        {"naval: fourth sinking by them", 4, 4, 0, false, 3, true, END_REASON::Defeat},
        {"naval: aircraft do not count", 4, 0, 4, true, 3, false, std::nullopt},
        {"no team", 2, -1, 4, true, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the whole array, so a score from the previous case cannot reach a limit in this
        // one.
        std::fill(std::begin(MissionManager::TeamScore), std::end(MissionManager::TeamScore), 0);
        // A killer without a team is -1, which is no valid index, so both the preset and the score
        // check skip it.
        if (c.killerTeam >= 0) MissionManager::TeamScore[c.killerTeam] = c.before;
        const auto end = MissionManager::ScoreTicket(c.operation, c.killerTeam, c.killedTeam, c.killedIsAir, 0);
        EXPECT_EQ(end, c.end);
        if (c.killerTeam >= 0) {
            EXPECT_EQ(MissionManager::TeamScore[c.killerTeam], c.before + (c.counts ? 1 : 0));
        }
    }
    std::fill(std::begin(MissionManager::TeamScore), std::end(MissionManager::TeamScore), 0);
}

}  // namespace

namespace {

// Records where the mission sends the screens.
class SectionLog final : public IGameScreens {
public:
    std::vector<SECTION> sections;
    // Calling back() on an empty vector is undefined, so Strike stands in until the first section
    // is recorded.
    SECTION CurrentSection() override { return sections.empty() ? SECTION::Strike : sections.back(); }
    void GoToSection(SECTION section, const std::string&) override { sections.push_back(section); }
    void ShowPopupMessage(POPUP, const std::string&) override {}
    void SetSplashBar(float) override {}
    void SetLoadBar(float) override {}
    void SetTopBarActive(bool) override {}
    void FillPlayerInfo() override {}
};

// The public using-declaration opens OnlineDeath to the test, which is why the manager below is
// created as this type and not as a plain MissionManager.
class DeathsOnline : public MissionManager {
public:
    using MissionManager::OnlineDeath;
};

TEST_F(OnlineMissionTest, APlayerShotDownWaitsOnTheRespawnScreenUnlessNobodyIsThereToPress) {
    auto* online = engine::GameObject::Create("OnlineManager")->AddComponent<DeathsOnline>();
    online->BeginMissionState();
    SectionLog screens;
    IGameScreens* before = GameManager::Screens;
    const bool dismissBefore = MissionManager::AutoDismissDialogs;
    GameManager::Screens = &screens;
    // An arbitrary value that differs from the 0 restored at the end, so finding 7 on the widget
    // shows it was copied from the mission.
    MissionManager::PlayerSpawnDelay = 7;

    MissionManager::AutoDismissDialogs = false;  // a player at the screen
    online->OnlineDeath(nullptr, nullptr, nullptr, true);
    ASSERT_EQ(screens.sections, std::vector<SECTION>{SECTION::Wait4Spawn});
    EXPECT_EQ(WidgetWaiting4Spawn::PlayerSpawnDelay, 7.f) << "the screen waits the mission's own delay";
    EXPECT_TRUE(static_cast<bool>(WidgetWaiting4Spawn::Respawn)) << "its buttons can spawn the player";

    // Emptied so that the check below sees only what the second death sends.
    screens.sections.clear();
    MissionManager::AutoDismissDialogs = true;  // an autopilot run: the wait ends by itself
    online->OnlineDeath(nullptr, nullptr, nullptr, true);
    EXPECT_TRUE(screens.sections.empty());

    // The recorder is a local object, so the static pointer must be put back before the test
    // returns and destroys it.
    GameManager::Screens = before;
    MissionManager::AutoDismissDialogs = dismissBefore;
    WidgetWaiting4Spawn::Respawn = nullptr;
    WidgetWaiting4Spawn::PlayerSpawnDelay = 0;
}

}  // namespace
