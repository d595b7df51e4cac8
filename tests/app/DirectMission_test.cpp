// --mission's argument and the roster of a match made on this machine.
#include "app/DirectMission.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/base/Log.h"
#include "net/RealtimeManager.h"
#include "net/SharedPlayerData.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"

// Checks ParseMissionSpec, which reads "operation#number" with an optional "#checkpoint" into a
// MissionSpec or refuses with a message, and LocalMatchRoster, which writes a match's participants
// as text. The roster is not compared as text: RealtimeManager::ValidRoster has to accept it and
// decode it into entries, and those are examined. The parser test runs without a fixture, while
// the roster test needs the database, client and seed that LocalMatch sets up.
TEST(MissionSpec, ParsesEveryOperationAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        int operation, number, checkPoint;
        const char* errorPart;  // a refusal names what was wrong
    };
    // There are two kinds of refusal: a well-formed text whose level doesn't exist names the
    // level, and the others quote the whole argument. Of the accepted rows only operation 0 has a
    // third part, and leaving it out gives checkpoint 0.
    const Case cases[] = {
        {"0#3#2", true, 0, 3, 2, ""},
        {"0#3", true, 0, 3, 0, ""},
        {"1#4", true, 1, 4, 0, ""},
        {"2#1", true, 2, 1, 0, ""},
        {"3#6", true, 3, 6, 0, ""},
        {"4#7", true, 4, 7, 0, ""},
        {"2#0", false, 0, 0, 0, "no level 0"},
        {"3#8", false, 0, 0, 0, "no level 8"},
        {"4#99", false, 0, 0, 0, "no level 99"},
        {"5#1", false, 0, 0, 0, "'5#1'"},  // no such operation
        {"9#1", false, 0, 0, 0, "'9#1'"},
        {"2#1#0", false, 0, 0, 0, "'2#1#0'"},  // no checkpoints online
        {"1#1#2", false, 0, 0, 0, "'1#1#2'"},
        {"2", false, 0, 0, 0, "'2'"},
        {"2#", false, 0, 0, 0, "'2#'"},
        {"#2", false, 0, 0, 0, "'#2'"},
        {"2#x", false, 0, 0, 0, "'2#x'"},
        {"2#-1", false, 0, 0, 0, "'2#-1'"},
        {"2# 1", false, 0, 0, 0, "'2# 1'"},
        {"-2#1", false, 0, 0, 0, "'-2#1'"},
        {"", false, 0, 0, 0, "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MissionSpec spec;
        spec.number = 55;  // a refusal leaves what it was given alone
        std::string error;
        ASSERT_EQ(ParseMissionSpec(c.text, spec, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
            // No row uses 55, so a number written before the refusal would show here.
            EXPECT_EQ(spec.number, 55);
            continue;
        }
        EXPECT_EQ(spec.operation, c.operation);
        EXPECT_EQ(spec.number, c.number);
        EXPECT_EQ(spec.checkPoint, c.checkPoint);
        // Operations 0 and 1 are played offline, 2 to 4 online.
        EXPECT_EQ(spec.Online(), c.operation >= 2);
    }
}

namespace {
// Loads the database before the test body reads CommonDB::Operations. The client and the database
// are static state, so TearDown drops both and nothing carries over to the next test.
class LocalMatch : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(CommonDB::LoadInfo(CommonDB::CommonDBInfo()));
        LiveProfile::Client = std::make_unique<GameClient>();
        // A fixed seed makes the draws from this generator repeat from run to run.
        StaticClass::Seed(5);
    }
    void TearDown() override {
        LiveProfile::Client.reset();
        CommonDB::Reset();
    }
};
}  // namespace

TEST_F(LocalMatch, TheRosterIsThePlayerAndDrawnServerBotsOnTheServersTeams) {
    // 3, 1, 6, 11 and 40 must come back below as fighter, the three slots and mm_score.
    SharedPlayerData me("local", "Pilot One", 2, 3, 1, 6, 11, 40);
    struct Case {
        int operation;
        std::vector<int> teams;  // by roster position, the player first
    };
    // Operations 2 and 4 alternate two sides, numbered 0 and 4, with four participants each; in
    // operation 3 each participant is a team of its own.
    const Case cases[] = {
        {2, {0, 4, 0, 4, 0, 4, 0, 4}},
        {3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {4, {0, 4, 0, 4, 0, 4, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("operation " + std::to_string(c.operation));
        const std::string roster = LocalMatchRoster(c.operation, me);
        std::vector<SharedPlayerData> entries;
        std::string why;
        // Validates and fills entries in one call; the loop below relies on both, so a refusal
        // ends the test with its reason.
        ASSERT_TRUE(RealtimeManager::ValidRoster(roster, "local", &entries, &why)) << why << "\n" << roster;
        ASSERT_EQ(entries.size(), std::size_t(RealtimeManager::MaxParticipants));
        std::vector<int> teams;
        std::set<std::string> names;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const SharedPlayerData& e = entries[i];
            teams.push_back(e.team);
            if (i == 0) {
                // The player as it asked to fly.
                EXPECT_EQ(e.id, "local");
                EXPECT_EQ(e.name, "Pilot One");
                EXPECT_EQ(std::vector<int>({e.fighter, e.slot1, e.slot2, e.slot3, e.mm_score}),
                          std::vector<int>({3, 1, 6, 11, 40}));
                continue;
            }
            // Ids follow the roster position, and the player holds position 0, so the bots start
            // at bot-1.
            EXPECT_EQ(e.id, "bot-" + std::to_string(i));
            // Drawn as a host draws bots without profiles: a name, a fighter the
            // operation allows, one weapon of each kind.
            EXPECT_FALSE(e.name.empty());
            names.insert(e.name);
            EXPECT_TRUE(e.InDatabase());
            EXPECT_GE(e.fighter, CommonDB::Operations[std::size_t(c.operation)].MinFighterNo);
            // The slots use separate index ranges: 0 to 4, 5 to 9, and 10 upwards.
            EXPECT_TRUE(e.slot1 >= 0 && e.slot1 <= 4) << e.slot1;
            EXPECT_TRUE(e.slot2 >= 5 && e.slot2 <= 9) << e.slot2;
            EXPECT_GE(e.slot3, 10);
        }
        EXPECT_EQ(teams, c.teams);
        // Repeated names are allowed, as the set merges them; two different ones among the bots
        // are enough.
        EXPECT_GT(names.size(), 1u);  // not one name copied seven times
    }
}
