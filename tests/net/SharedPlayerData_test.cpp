/*
 * Checks how a player record is written as apostrophe-quoted text and read back, and how bots are
 * filled from a profile or by random draws. The fixture loads the common database and a fresh
 * local client, because the drawn values are bounded by the fighter and league tables and by the
 * local player's mm_score. It also gathers log lines, since a replaced fighter or a broken profile
 * is reported there. The random source is seeded before each test, so the draws do not depend on
 * which tests ran earlier.
 */
#include "net/SharedPlayerData.h"

#include <gtest/gtest.h>

#include <set>

#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/base/Log.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"

namespace {

// The shipped database, a local profile flying `fighter` with `mm`, and the log.
class SharedPlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(CommonDB::LoadInfo(CommonDB::CommonDBInfo()));
        LiveProfile::Client = std::make_unique<GameClient>();
        // The listener captures this and writes to log_, so it must not outlive the fixture. The
        // returned number is the handle TearDown needs to remove it.
        listener_ = engine::Log::AddListener([this](engine::LogLevel, std::string_view l) { log_.emplace_back(l); });
        StaticClass::Seed(7);
    }
    // The listener goes first, so nothing logged while the client and database are released
    // reaches the fixture.
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        LiveProfile::Client.reset();
        CommonDB::Reset();
    }
    // Sets the two values a bot is measured against: the fighter decides which profile fighters
    // are near enough to keep, and mm centres the range from which a bot's own mm_score is drawn.
    // The client made in SetUp must exist.
    void Local(int fighter, int mm) {
        LiveProfile::Client->fighter_id = fighter;
        LiveProfile::Client->mm_score = mm;
    }
    // Searches for part of a line, not a whole one. Tests that loop over cases clear log_ first,
    // or a line from an earlier case would match.
    bool LoggedContaining(const std::string& part) const {
        for (const auto& l : log_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The values are all text, so FillOnlineBot has to parse the numbers itself. A score of 700
    // falls in league 1, which the tests below rely on.
    static SharedPlayerData::ProfileMap Profile(int fighter, int mm = 40) {
        return {{"_id", "0123456789abcdef01234567"},
                {"name", "Hawk"},
                {"score", "700"},
                {"fighter_id", std::to_string(fighter)},
                {"missile_slot_1", "2"},
                {"missile_slot_2", "6"},
                {"missile_slot_3", "11"},
                {"mm_score", std::to_string(mm)}};
    }

    std::vector<std::string> log_;
    int listener_ = 0;
};

TEST_F(SharedPlayerDataTest, SerialFormHasMembersInFieldOrderWithApostrophes) {
    // The constructor takes no team, so team is 0 in the expected text. The 2 after the name is
    // the league.
    SharedPlayerData d("bot-3", "Pilot7", 2, 5, 1, 6, 11, 40);
    EXPECT_EQ(d.Serialize(),
              "{'id':'bot-3','name':'Pilot7','team':0,'league':2,'fighter':5,'slot1':1,'slot2':6,'slot3':11,"
              "'mm_score':40}");
    d.team = 4;
    d.slot3 = -1;
    // Comparing the serial text covers each written member at once, here with a team other than 0
    // and a negative slot.
    EXPECT_EQ(SharedPlayerData(d.Serialize()).Serialize(), d.Serialize());
}

TEST_F(SharedPlayerDataTest, NamesRoundTripOrLoseOnlyWhatTheFormCannotCarry) {
    struct Case {
        std::string written, read;
    };
    const std::vector<Case> cases = {
        {"Pilot7", "Pilot7"},
        {"خلبان ۷", "خلبان ۷"},                // raw UTF-8, Persian digits
        {"O'Neil \"Ace\"", "ONeil Ace"},       // quotes would end the string on reading
        {"back\\slash", "backslash"},          // read as a quote otherwise
        {"Red#Five", "RedFive"},               // the roster separator
        {"tab\tline\nend\x7f", "tablineend"},  // control characters
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        SharedPlayerData d("a1b2c3d4e5f6", c.written, 1, 3, 0, 5, 10, 55);
        const std::string serial = d.Serialize();
        EXPECT_EQ(serial.find('"'), std::string::npos);
        // A '#' left in a name would cut the record in two when a roster is split, so the writer
        // has to drop it.
        EXPECT_EQ(serial.find('#'), std::string::npos);
        SharedPlayerData back;
        ASSERT_TRUE(back.Deserialize(serial));
        EXPECT_EQ(back.name, c.read);
        EXPECT_EQ(back.id, "a1b2c3d4e5f6");
        // Members written after the name are checked too, since a stray quote inside it would
        // spoil the rest of the record.
        EXPECT_EQ(back.fighter, 3);
        EXPECT_EQ(back.mm_score, 55);
    }
}

TEST_F(SharedPlayerDataTest, ReadingKeepsAbsentMembersAndRefusesBadRecordsWhole) {
    // The record starts with its own values, so a member that is absent from the text and wrongly
    // reset would show up.
    SharedPlayerData d("keep", "Keep", 3, 4, 1, 6, 12, 50);
    // A backslash reads as a quote, like an apostrophe.
    ASSERT_TRUE(d.Deserialize(R"({\id\:\x9\,'fighter':7})"));
    EXPECT_EQ(d.id, "x9");
    EXPECT_EQ(d.fighter, 7);
    EXPECT_EQ(d.name, "Keep");
    EXPECT_EQ(d.slot3, 12);

    // Several entries begin with a valid id and fail at a later member, so they show whether
    // members are stored before the whole record has been accepted. 99999999999 is a well-formed
    // number but lies above 2147483647, the largest 32-bit int.
    const std::vector<std::string> bad = {
        "",
        "not json",
        "['id','x']",
        "{'id':'y','fighter':'7'}",  // a number as text
        "{'id':'y','fighter':2.5}",  // not an integer
        "{'id':7}",                  // an id must be text
        "{'id':'y','slot1':99999999999}",
        "{'id':'y'",
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b);
        // Taken before the attempt. The serial text must be the same afterwards, so the 'y' of a
        // refused record may not remain in id.
        SharedPlayerData before = d;
        EXPECT_FALSE(d.Deserialize(b));
        EXPECT_EQ(d.Serialize(), before.Serialize());
    }
}

TEST_F(SharedPlayerDataTest, ProfileConstructorTakesTheLeagueOfTheTrophies) {
    GameClient p;
    p.name = "Falcon";
    p.score = 700;
    p.fighter_id = 4;
    p.missile_slot_1 = 1;
    p.missile_slot_2 = 6;
    p.missile_slot_3 = 11;
    p.mm_score = 33;
    SharedPlayerData d(p);
    // The id comes from the static MainId, not from the client object that was passed in.
    EXPECT_EQ(d.id, GameClient::MainId());
    EXPECT_EQ(d.name, "Falcon");
    EXPECT_EQ(d.league, CommonDB::TrophyToLeague(700));
    EXPECT_EQ(d.league, 1);
    EXPECT_EQ(std::vector<int>({d.fighter, d.slot1, d.slot2, d.slot3, d.mm_score}),
              std::vector<int>({4, 1, 6, 11, 33}));
}

TEST_F(SharedPlayerDataTest, BotFromAProfileKeepsAFighterInRangeAndReplacesOthers) {
    // The local player flies fighter 4 (No 3); the team operation's MinFighterNo is 1.
    struct Case {
        int fighter;
        bool kept;
    };
    const std::vector<Case> cases = {
        {4, true},    // the same
        {10, true},   // No 9 = 3 + 6: still allowed
        {11, false},  // No 10: seven places above
        {0, false},   // No 0 is below the operation's minimum
        {99, false},  // no such fighter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fighter);
        Local(4, 40);
        log_.clear();
        // Built with an empty name and zero league and mm_score, so the values checked below can
        // only have been filled in by FillOnlineBot.
        SharedPlayerData bot("bot-1", "", 0, 0, 0, 5, 10, 0);
        const auto profile = Profile(c.fighter, 50);
        bot.FillOnlineBot(2, &profile);
        // Name, league, mm_score and slots are taken from the profile even when its fighter is
        // refused. Only the fighter is then drawn anew.
        EXPECT_EQ(bot.name, "Hawk");
        EXPECT_EQ(bot.league, 1);
        EXPECT_EQ(bot.mm_score, 50);
        EXPECT_EQ(std::vector<int>({bot.slot1, bot.slot2, bot.slot3}), std::vector<int>({2, 6, 11}));
        EXPECT_EQ(LoggedContaining("Hawk OnlineBot Fighter No:"), !c.kept);
        EXPECT_EQ(LoggedContaining("is too BIG or LOW!"), !c.kept);
        if (c.kept) {
            EXPECT_EQ(bot.fighter, c.fighter);
        } else {
            // clamp([-3, 3) + trunc(50 × 0.01 × fighters), MinFighterNo, fighters − 1)
            const int centre = int(50 * 0.01f * float(CommonDB::Fighters.size()));
            EXPECT_GE(bot.fighter, std::max(1, centre - 3));
            EXPECT_LE(bot.fighter, centre + 2);
        }
    }
}

TEST_F(SharedPlayerDataTest, BotWithABrokenProfileIsDrawnAndTheErrorLogged) {
    Local(4, 60);
    for (const char* broken : {"score", "mm_score", "fighter_id"}) {
        SCOPED_TRACE(broken);
        log_.clear();
        auto profile = Profile(4);
        profile[broken] = std::string(broken) == "score" ? "many" : "12x";
        // The line above has just stored "12x" under fighter_id, and erasing it makes this the
        // case of an absent key. For mm_score the "12x" stays: a number with trailing text must
        // count as broken too.
        if (std::string(broken) == "fighter_id") profile.erase(broken);
        SharedPlayerData bot("bot-2", "", 0, 0, 0, 5, 10, 0);
        bot.FillOnlineBot(2, &profile);
        EXPECT_TRUE(LoggedContaining("Error on FillOnlineBot :"));
        EXPECT_NE(bot.name, "Hawk");  // step 3 draws a new name
        // The local mm_score is 60 and the draw reaches 20 to either side without the upper end,
        // so 40 to 79.
        EXPECT_GE(bot.mm_score, 40);
        EXPECT_LT(bot.mm_score, 80);
    }
}

TEST_F(SharedPlayerDataTest, DrawnBotsStayInTheirRanges) {
    const int fighters = int(CommonDB::Fighters.size());
    const int leagues = int(CommonDB::Leagues.size());
    std::set<int> slot2AtHundred, slot3AtHundred;
    // Scores at both ends of the scale and near them exercise the cut at 0 and at 100, and 50
    // leaves the range whole.
    for (int mm : {0, 15, 50, 95, 100}) {
        Local(4, mm);
        for (int i = 0; i < 300; ++i) {
            SharedPlayerData bot("bot-4", "", 0, 0, 0, 5, 10, 0);
            bot.FillOnlineBot(3, nullptr);
            ASSERT_GE(bot.mm_score, std::max(0, mm - 20));
            // The upper end is excluded. For mm 95 the bot gets 75 to 100, and for mm 0 it gets 0
            // to 19.
            ASSERT_LT(bot.mm_score, std::min(101, mm + 20));
            ASSERT_GE(bot.league, 0);
            ASSERT_LT(bot.league, leagues);
            ASSERT_GE(bot.fighter, 1);  // MinFighterNo of operation 3
            ASSERT_LT(bot.fighter, fighters);
            // One tier for 20 points, cut down to a whole number. A score of 39 gives tier 1 and
            // slot 1 of 0 or 1; a score of 100 gives tier 5, where both bounds are clamped to 4.
            const int tier = int(float(bot.mm_score) * 0.05f);
            ASSERT_GE(bot.slot1, std::clamp(tier - 1, 0, 4));
            ASSERT_LE(bot.slot1, std::clamp(tier, 0, 4));
            ASSERT_GE(bot.slot2, 5);
            ASSERT_LE(bot.slot2, 9);
            ASSERT_GE(bot.slot3, 10);
            ASSERT_LE(bot.slot3, 15);
            ASSERT_TRUE(bot.InDatabase());
            EXPECT_EQ(bot.id, "bot-4");
            if (bot.mm_score == 100) {
                EXPECT_EQ(bot.slot1, 4);
                slot2AtHundred.insert(bot.slot2);
                slot3AtHundred.insert(bot.slot3);
            }
        }
    }
    // At mm_score 100: slot 2 is 8 or 9 and slot 3 is 12 to 15, each value met.
    EXPECT_EQ(slot2AtHundred, (std::set<int>{8, 9}));
    EXPECT_EQ(slot3AtHundred, (std::set<int>{12, 13, 14, 15}));
}

TEST_F(SharedPlayerDataTest, TheSameSeedDrawsTheSameBots) {
    Local(4, 70);
    // Joins seven bots into one text, so a single comparison covers all their members and the
    // order in which they were drawn.
    const auto draw = [] {
        std::string all;
        for (int i = 0; i < 7; ++i) {
            SharedPlayerData bot("bot-" + std::to_string(i + 1), "", 0, 0, 0, 5, 10, 0);
            bot.FillOnlineBot(2, nullptr);
            all += bot.Serialize() + "#";
        }
        return all;
    };
    StaticClass::Seed(11);
    const std::string first = draw();
    // The first run has moved the random source on, so it must be seeded again before the sequence
    // can repeat.
    StaticClass::Seed(11);
    EXPECT_EQ(draw(), first);
    StaticClass::Seed(12);
    // The ids are the same in both runs, so the difference has to come from drawn values.
    EXPECT_NE(draw(), first);
}

}  // namespace
