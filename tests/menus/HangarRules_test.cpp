// The hangar screens' arithmetic, case by case: carousel, fighter action,
// ammunition packs, the wheel's draw and stop, the daily reward's clock,
// names, the leaderboard answer and the career scroll bar.
#include <gtest/gtest.h>

#include <cmath>

#include "menus/HangarRules.h"

namespace {
using namespace HangarRules;

// Index 1 is stepped over in both directions and the ends wrap: with 10 fighters, next from 0
// gives 2 and previous from 0 gives 9. An index outside the list must still yield one inside it.
TEST(HangarRules, CarouselSkipsTheTrainerAndWraps) {
    struct Case {
        int from, count, next, prev;
    };
    for (const Case& c : std::vector<Case>{
             {0, 10, 2, 9},   // the trainer (1) is never shown
             {2, 10, 3, 0},   // previous of 2 lands on 1, which gives 0
             {9, 10, 0, 8},   // after the last comes the first
             {0, 2, 0, 0},    // only the first and the trainer
             {-1, 10, 0, 9},  // out of range in: into range out
             {42, 10, 0, 9},
             {0, 0, 0, 0},  // no database yet
         }) {
        EXPECT_EQ(NextFighter(c.from, c.count), c.next) << c.from << "/" << c.count;
        EXPECT_EQ(PrevFighter(c.from, c.count), c.prev) << c.from << "/" << c.count;
    }
    // The purchase rule looks back without wrapping, so -1 stands for no predecessor. Fighter 2
    // answers 0 because 1 is skipped here too, and 10 is one past the last of 10.
    EXPECT_EQ(PreviousForPurchase(0, 10), -1) << "fighter 0 has no predecessor";
    EXPECT_EQ(PreviousForPurchase(2, 10), 0);
    EXPECT_EQ(PreviousForPurchase(5, 10), 4);
    EXPECT_EQ(PreviousForPurchase(10, 10), -1);
}

TEST(HangarRules, FighterActionAndBars) {
    EXPECT_EQ(ActionFor(true, false), FighterAction::Start);
    EXPECT_EQ(ActionFor(false, true), FighterAction::Price);
    EXPECT_EQ(ActionFor(false, false), FighterAction::Locked);
    EXPECT_FLOAT_EQ(CarouselTarget(0), -120);
    EXPECT_FLOAT_EQ(CarouselTarget(5), -200);
    // A straight line through the two results above would reach -760 here, so -640 pins a limit at
    // the far end.
    EXPECT_FLOAT_EQ(CarouselTarget(40), -640);
    EXPECT_FLOAT_EQ(StatBar(50, 100), 0.5f);
    // Half the maximum gives the plain ratio 0.5, so 0.96 is a cap on a full bar, not a scale
    // factor.
    EXPECT_FLOAT_EQ(StatBar(100, 100), 0.96f);
    EXPECT_FLOAT_EQ(StatBar(10, 0), 0.f) << "a zero maximum shows an empty bar";
}

// The slider's 0 to 1 covers steps 0 to 13. Steps 1.5 and 2.5 both round to 2, hence 10 packs
// twice; rounding halves up would send 2.5 to 3. The middle, 6.5, goes down to 6, which is 50
// packs. Values beyond the ends are held to 1 and 500, and NaN gives 1.
TEST(HangarRules, AmmoSliderStepsRoundHalfToEven) {
    struct Case {
        float slider;
        int packs;
    };
    for (const Case& c : std::vector<Case>{{0.f, 1},
                                           {0.5f, 50},
                                           {1.f, 500},
                                           {1.5f / 13.f, 10},
                                           {2.5f / 13.f, 10},
                                           {-3.f, 1},
                                           {7.f, 500},
                                           {std::nanf(""), 1}})
        EXPECT_EQ(PacksAt(c.slider), c.packs) << c.slider;
}

TEST(HangarRules, WheelDrawFollowsTheChances) {
    // The draw passes its picker the length of the list, so these stubs replace chance and pin the
    // first and last entry.
    auto first = [](int) { return 0; };
    auto last = [](int n) { return n - 1; };
    EXPECT_EQ(DrawPrize(0.99f, 1.f, 0.f, first), 0) << "a top-prize chance of 1 always lands on 0";
    EXPECT_EQ(DrawPrize(0.3f, 0.2f, 0.2f, first), 3);
    EXPECT_EQ(DrawPrize(0.3f, 0.2f, 0.2f, last), 6);
    EXPECT_EQ(DrawPrize(0.5f, 0.2f, 0.2f, first), 1);
    EXPECT_EQ(DrawPrize(0.5f, 0.2f, 0.2f, last), 9);
    EXPECT_EQ(DrawPrize(0.5f, 0.2f, 0.2f, [](int) { return 99; }), AmmoPrizeIDs[99 % AmmoPrizeIDs.size()])
        << "a pick out of range stays inside the list";
}

TEST(HangarRules, WheelSlowsDownStopsAtTheStopAngleAndSnapsToThePrize) {
    float a = -TotalSpinDegree;
    int frames = 0;
    float previous = a;
    // The frame limit turns a wheel that never reaches the stop into a failed check instead of an
    // endless loop.
    while (!SpinStopped(a) && frames < 100000) {
        a = SpinStep(a, 0.5f, 1.f / 60.f);
        EXPECT_GT(a, previous) << "always turning toward the stop";
        previous = a;
        ++frames;
    }
    EXPECT_TRUE(SpinStopped(a));
    EXPECT_LT(frames, 100000);
    EXPECT_TRUE(SpinStopped(-36.f)) << "the stop test includes -36";
    EXPECT_FALSE(SpinStopped(-36.01f));
    // Once stopped, the overshoot is dropped: -35.5 counts as -36, then each prize adds 36
    // degrees, so prize 3 rests at 72 and prize 9 at 288.
    for (int prize : {0, 3, 9}) EXPECT_FLOAT_EQ(WheelRotation(-35.5f, prize), -36.f + 36.f * prize);
    EXPECT_FLOAT_EQ(WheelRotation(-900.f, 2), -900.f + 72.f) << "while spinning the angle is drawn as it is";
}

// A reward is due from the finish second itself. Until then the countdown is finish minus now:
// 90000 - 3600 leaves 86400 seconds, one day.
TEST(HangarRules, DailyRewardClock) {
    struct Case {
        long long finish, now;
        bool due;
        long long countdown;
    };
    for (const Case& c : std::vector<Case>{{1000, 999, false, 1},
                                           {1000, 1000, true, 0},
                                           {1000, 5000, true, 0},  // the countdown clamps at 0
                                           {0, 1000, true, 0},
                                           {90000, 3600, false, 86400}}) {
        EXPECT_EQ(DailyRewardDue(c.finish, c.now), c.due) << c.finish << " at " << c.now;
        EXPECT_EQ(DailyRewardCountdown(c.finish, c.now), c.countdown) << c.finish << " at " << c.now;
    }
    EXPECT_FLOAT_EQ(DailyRewardProgress(1), 0.26f) << "real division, not 1 / 4 == 0";
    EXPECT_FLOAT_EQ(DailyRewardProgress(0), 0.01f);
}

// Validity is judged on the cleaned name, which must have 1 to 20 characters. Cleaning alone does
// not shorten: 21 letters come back whole and are then refused.
TEST(HangarRules, NamesAreCleanedThenMeasured) {
    struct Case {
        std::string raw, clean;
        bool valid;
    };
    // The right-to-left case is split into two literals because a hex escape swallows every hex
    // digit after it, and the e of evil is one.
    for (const Case& c : std::vector<Case>{
             {"  Maverick  ", "Maverick", true},
             {"a#b:c,d;e'f\"g", "abcdefg", true},
             {"<b>bold</b>", "bbold/b", true},
             {"\xE2\x80\xAE"
              "evil",
              "evil", true},  // right-to-left override
             {"ab\ncd\x01", "abcd", true},
             {"   ", "", false},
             {"#:;", "", false},
             {std::string(20, 'x'), std::string(20, 'x'), true},
             {std::string(21, 'x'), std::string(21, 'x'), false},
             {"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF", true},  // 4 Persian letters
             {"\xFF\xFEok", "ok", true},                                                      // broken bytes dropped
             {"\xC2\xA0\xE3\x80\x80", "", false},  // only no-break and ideographic spaces: nothing is left
             {"\xC2\xA0" + std::string(20, 'x') + "\xC2\xA0", std::string(20, 'x'), true},  // measured trimmed
             {std::string(20, 'x') + "##", std::string(20, 'x'), true},                     // measured after the marks
         }) {
        EXPECT_EQ(SanitizeName(c.raw), c.clean) << c.raw;
        EXPECT_EQ(ValidOwnName(c.raw), c.valid) << c.raw;
    }
    EXPECT_EQ(SanitizeName(std::string(30, 'y'), 20), std::string(20, 'y'));
}

TEST(HangarRules, LeaderboardIsReadAllOrNothing) {
    const std::string good = R"([{"myRank":7},{"name":"Ace#1","score":1500,"xp":300,"league_no":2,"avatar_no":-1}])";
    auto b = ParseBoard(good);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->myRank, 7);
    ASSERT_EQ(b->rows.size(), 1u);
    EXPECT_EQ(b->rows[0].name, "Ace1");
    EXPECT_EQ(b->rows[0].avatar, -1);
    EXPECT_TRUE(ParseBoard(R"([{"myRank":-1}])")) << "an empty board";
    // One bad element discards the whole board. The row cases start with a valid rank, so their
    // refusal can only come from the row: a number sent as text, a negative xp, a missing field or
    // a row that is no object.
    for (const char* bad : {"", "none", "{}", "[]", R"([{"myRank":"7"}])", R"([{"myRank":-5}])",
                            R"([{"myRank":1},{"name":"a","score":"1","xp":0,"league_no":0,"avatar_no":0}])",
                            R"([{"myRank":1},{"name":3,"score":1,"xp":0,"league_no":0,"avatar_no":0}])",
                            R"([{"myRank":1},{"name":"a","score":1,"xp":-1,"league_no":0,"avatar_no":0}])",
                            R"([{"myRank":1},{"name":"a","score":1,"xp":0,"league_no":0}])", R"([{"myRank":1},5])"})
        EXPECT_FALSE(ParseBoard(bad)) << bad;
    EXPECT_EQ(RankText(3, false), "3.");
    EXPECT_EQ(RankText(3, true), ".3");
}

TEST(HangarRules, CareerScrollInterpolatesAndClamps) {
    // The segments are 10 and 20 missions long, so the position is worked out inside each: mission
    // 6 is 5/10 of the way to 0.5, giving 0.25, and 21 is 10/20 of the way from 0.5 to 1, giving
    // 0.75.
    const std::vector<ScrollPair> pairs{{1, 0.f}, {11, 0.5f}, {31, 1.f}};
    EXPECT_FLOAT_EQ(CareerScrollFor(11, pairs), 0.5f) << "exactly a configured mission";
    EXPECT_FLOAT_EQ(CareerScrollFor(6, pairs), 0.25f);
    EXPECT_FLOAT_EQ(CareerScrollFor(21, pairs), 0.75f);
    EXPECT_FLOAT_EQ(CareerScrollFor(-4, pairs), 0.f);
    EXPECT_FLOAT_EQ(CareerScrollFor(99, pairs), 1.f);
    EXPECT_FLOAT_EQ(CareerScrollFor(5, {}), 0.f);
}
}  // namespace
