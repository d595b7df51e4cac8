// The popup a hangar arrival opens, the defeat count behind the spin-wheel
// offer, and the weather draw of endless and online missions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/MissionState.h"
#include "database/CommonDB.h"
#include "engine/app/ManualClock.h"
#include "engine/app/Services.h"
#include "engine/math/Random.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "flow/RecordingScreens.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "support/SceneFixture.h"

namespace {
constexpr std::int64_t kNow = 1'700'000'000;  // the server clock during a case

// Sets up a manager, a client profile and a server clock for which no popup is due by default: the
// reward is an hour away and the ammunition is just enough. Each case then changes only what its
// rule needs. Nearly all of this is static state, so TearDown undoes it.
class HangarPopup : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        savedKernel_ = engine::Kernel();
        engine::Kernel().storage = &store_;
        clock_.Advance(1000.5);
        engine::Time::SetClock(&clock_);
        // Local time minus server time. The rough time is then 1000 - (1000 - kNow) = kNow, and
        // the half second on the clock shows that fractions are dropped.
        GameManager::ServerClientTimeDifference = static_cast<int>(1000 - kNow);
        TarvikAnalytics::Reset();
        PacketManager::ClearQueue();
        CommonDB::Reset();
        // Two leagues are enough: Silver starts at a score of 500 and anything below it is Bronze.
        CommonDB::Leagues = {LeagueData{"Bronze", 0, 0, 0}, LeagueData{"Silver", 0, 500, 0}};
        CommonDB::GiftCode = "SPRING";
        CommonDB::GiftCodeSessions = 3;
        MissionState::EndReasonList.clear();
        GameManager::Screens = &screens;
        GameManager::Client = std::make_unique<GameClient>(true);
        GameClient& c = *GameManager::Client;
        c.reward_finish = static_cast<int>(kNow + 3600);  // not due
        // The slots hold indices into missiles_data, so the ammunition on the next line belongs to
        // slots 1, 2 and 3 in that order.
        c.missile_slot_1 = 4, c.missile_slot_2 = 5, c.missile_slot_3 = 6;
        c.missiles_data[4].Ammo = 50, c.missiles_data[5].Ammo = 10, c.missiles_data[6].Ammo = 12;
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        // Checks the clock arithmetic once for all cases, since every reward time below is given
        // relative to kNow.
        ASSERT_EQ(GameManager::CurrentTimeRough(), kNow);
    }
    void TearDown() override {
        // Screens points at a member of this fixture and must be cleared before that member is
        // gone.
        GameManager::Screens = nullptr;
        GameManager::Client.reset();
        GameManager::ServerClientTimeDifference = 0;
        MissionState::EndReasonList.clear();
        PacketManager::ClearQueue();
        TarvikAnalytics::Reset();
        CommonDB::Reset();
        engine::Time::SetClock(nullptr);
        engine::Kernel() = savedKernel_;
        SceneFixture::TearDown();
    }
    // The newest popup, or nullopt when none was opened. Callers also check that there was at most
    // one, because an earlier one would not show here.
    std::optional<POPUP> Shown() const {
        if (screens.popups.empty()) return std::nullopt;
        return screens.popups.back();
    }
    // Searching backwards from position 0 makes rfind a starts-with test. The address may sit in
    // either field of a packet, so both are looked at.
    bool LaterUpdateQueued() const {
        for (const auto& p : PacketManager::Queue())
            if (p.Url.rfind("later/", 0) == 0 || p.UrlPrefix.rfind("later/", 0) == 0) return true;
        return false;
    }

    testsupport::RecordingScreens screens;
    GameManager* gm = nullptr;
    engine::MemoryStorage store_;

private:
    engine::Services savedKernel_;
    engine::ManualClock clock_;
};

// The first arrival of a run: the daily reward when due, else the gift-code
// offer; never a rank-up, and the league seen last is left as it was.
struct FirstArrival {
    const char* name;
    int rewardFromNow;  // reward_finish - CurrentTimeRough
    int sessions;
    int giftSessions;
    const char* dbCode;
    const char* redeemed;  // the profile's gift_code
    std::optional<POPUP> expected;
};

TEST_F(HangarPopup, FirstArrivalOffersTheDailyRewardOrTheGiftCode) {
    // The reward is due once its finish time is not later than now, so 0 and -50 show it and 1
    // does not. The gift needs its session count and at least the second session: 3 of 3 opens it,
    // 2 of 3 does not, and 1 of 1 does not either. A code counts as redeemed whatever its letter
    // case.
    const FirstArrival cases[] = {
        {"reward due now", 0, 5, 3, "SPRING", "", POPUP::DailyRewardPopup},
        {"reward overdue, gift also open", -50, 5, 3, "SPRING", "", POPUP::DailyRewardPopup},
        {"reward due in one second", 1, 5, 3, "none", "", std::nullopt},
        {"gift at its session count", 1, 3, 3, "SPRING", "", POPUP::GiftCodePopup},
        {"gift one session early", 1, 2, 3, "SPRING", "", std::nullopt},
        {"gift on the first session never", 1, 1, 1, "SPRING", "", std::nullopt},
        {"gift from the second session", 1, 2, 1, "SPRING", "", POPUP::GiftCodePopup},
        {"no gift code running", 1, 9, 3, "none", "", std::nullopt},
        {"this code redeemed", 1, 9, 3, "SPRING", "SPRING", std::nullopt},
        {"this code redeemed, other case", 1, 9, 3, "SPRING", "spring", std::nullopt},
        {"an older code redeemed", 1, 9, 3, "SPRING", "winter", POPUP::GiftCodePopup},
    };
    for (const FirstArrival& c : cases) {
        SCOPED_TRACE(c.name);
        screens.popups.clear();
        // Emptied for each case, or the deferred update queued by an earlier one would satisfy the
        // check at the end.
        PacketManager::ClearQueue();
        gm->firstTimeMainBase = true;
        // The profile's score is in Silver while the league seen last is Bronze. A rank-up would
        // therefore be possible, which is what makes its absence worth checking.
        gm->prevLeague = 0;
        GameManager::Client->score = 900;  // Silver: a league change, not shown on a first arrival
        GameManager::Client->reward_finish = static_cast<int>(kNow + c.rewardFromNow);
        GameManager::Client->gift_code = c.redeemed;
        CommonDB::GiftCodeSessions = c.giftSessions;
        CommonDB::GiftCode = c.dbCode;
        gm->ChooseHangarPopup(c.sessions);
        EXPECT_EQ(Shown(), c.expected);
        EXPECT_LE(screens.popups.size(), 1u);
        EXPECT_FALSE(gm->firstTimeMainBase);
        EXPECT_EQ(gm->prevLeague, 0) << "the first arrival leaves the league seen last";
        EXPECT_TRUE(LaterUpdateQueued()) << "the deferred profile update goes out on the first arrival";
    }
}

// Every later arrival: a league change first, then the first of the rules in
// their order (the promotion draw is out of the way here: already shown).
struct LaterArrival {
    const char* name;
    int sessions;
    int score;  // prevLeague is 0 (Bronze, below 500)
    std::vector<END_REASON> ends;
    int spins;
    int ammo1, ammo2, ammo3;
    std::optional<int> rateUs, rateUsDelay;  // the tags; none: absent
    std::optional<POPUP> expected;
    std::optional<int> delayAfter;  // "rate_us_delay" afterwards; none: absent
};

TEST_F(HangarPopup, LaterArrivalsTakeTheFirstRuleThatApplies) {
    using E = END_REASON;
    // Three defeats among the last five with a defeat at the end, so the defeat count is 3.
    const std::vector<E> threeOfFive = {E::Victory, E::Defeat, E::Victory, E::Defeat, E::Defeat};
    // Four defeats, but the run ends in a victory, which sets the count to 0.
    const std::vector<E> lastWon = {E::Defeat, E::Defeat, E::Defeat, E::Defeat, E::Victory};
    // All lost, but fewer than five missions, so these do not count either.
    const std::vector<E> fourLost = {E::Defeat, E::Defeat, E::Defeat, E::Defeat};
    constexpr std::nullopt_t no = std::nullopt;  // an absent tag, no popup
    // The rules stop at the first that applies, even if it shows nothing. Three of five lost
    // without a spin gives no popup, although the rate-us tags of 0 and 0 would allow one, and so
    // does any slot one round short. Rate us needs session 3, and a delay above 0 is lowered by
    // one in place of the popup: 2 becomes 1, and 1 becomes 0.
    const LaterArrival cases[] = {
        {"league up beats everything", 1, 500, threeOfFive, 1, 0, 0, 0, 0, 0, POPUP::RankUp, 0},
        {"league up without other reasons", 5, 700, {}, 0, 50, 10, 12, no, no, POPUP::RankUp, no},
        {"league the same at 499", 5, 499, {}, 0, 50, 10, 12, 1, no, no, no},
        {"first session: nothing", 1, 0, threeOfFive, 1, 50, 10, 12, 0, 0, no, 0},
        {"three of five lost, a spin held", 5, 0, threeOfFive, 1, 50, 10, 12, 0, 0, POPUP::SpinWheel, 0},
        {"three of five lost, no spin", 5, 0, threeOfFive, 0, 50, 10, 12, 0, 0, no, 0},
        {"four lost of four: no count", 5, 0, fourLost, 1, 50, 10, 12, 0, 0, POPUP::RateUs, 0},
        {"last one won: no count", 5, 0, lastWon, 1, 50, 10, 12, 0, 0, POPUP::RateUs, 0},
        {"slot 1 at 49", 5, 0, {}, 0, 49, 10, 12, 0, 0, no, 0},
        {"slot 2 at 9", 5, 0, {}, 0, 50, 9, 12, 0, 0, no, 0},
        {"slot 3 at 11", 5, 0, {}, 0, 50, 10, 11, 0, 0, no, 0},
        {"ammunition at 50, 10, 12 is enough", 5, 0, {}, 0, 50, 10, 12, 0, 0, POPUP::RateUs, 0},
        {"rate us with its tags absent", 3, 0, {}, 0, 50, 10, 12, no, no, POPUP::RateUs, no},
        {"rate us waits: delay 2", 3, 0, {}, 0, 50, 10, 12, 0, 2, no, 1},
        {"rate us waits: delay 1", 3, 0, {}, 0, 50, 10, 12, 0, 1, no, 0},
        {"rate us not before session 3", 2, 0, {}, 0, 50, 10, 12, 0, 0, no, 0},
        {"rated already", 9, 0, {}, 0, 50, 10, 12, 1, 0, no, 0},
    };
    for (const LaterArrival& c : cases) {
        SCOPED_TRACE(c.name);
        screens.popups.clear();
        store_ = engine::MemoryStorage{};  // with the cipher wired the tags are stored: each case starts unplayed
        TarvikAnalytics::Reset();
        // The tags are set only when the case names a value, because an absent tag and a tag of 0
        // are separate cases.
        if (c.rateUs) TarvikAnalytics::SetTag("rate_us", *c.rateUs);
        if (c.rateUsDelay) TarvikAnalytics::SetTag("rate_us_delay", *c.rateUsDelay);
        gm->firstTimeMainBase = false;
        gm->promotionShowed = true;
        gm->prevLeague = 0;
        MissionState::EndReasonList = c.ends;
        GameClient& client = *GameManager::Client;
        client.score = c.score;
        client.sw_spins = c.spins;
        client.missiles_data[4].Ammo = c.ammo1, client.missiles_data[5].Ammo = c.ammo2;
        client.missiles_data[6].Ammo = c.ammo3;
        gm->ChooseHangarPopup(c.sessions);
        EXPECT_EQ(Shown(), c.expected);
        EXPECT_LE(screens.popups.size(), 1u);
        EXPECT_EQ(gm->prevLeague, CommonDB::TrophyToLeague(c.score)) << "a later arrival remembers the league";
        // The default of -99 is no value a case expects, so a missing tag cannot pass as a delay
        // of 0.
        if (c.delayAfter) EXPECT_EQ(TarvikAnalytics::GetTagInt("rate_us_delay", -99), *c.delayAfter);
        else EXPECT_FALSE(TarvikAnalytics::HasTag("rate_us_delay"));
    }
}

TEST_F(HangarPopup, ARankUpIsShownOncePerLeagueChange) {
    gm->firstTimeMainBase = false;
    gm->promotionShowed = true;
    GameManager::Client->score = 600;
    // The first call finds Silver and remembers it; the second finds no change. Session 2 is below
    // the rate-us limit of 3, so no other popup gets in between.
    gm->ChooseHangarPopup(2);
    gm->ChooseHangarPopup(2);
    EXPECT_EQ(screens.popups, std::vector<POPUP>{POPUP::RankUp});
    // The rule compares for a difference and not for a rise, so a fall in league opens the same
    // popup.
    GameManager::Client->score = 100;  // back down to Bronze: a change as well
    gm->ChooseHangarPopup(2);
    EXPECT_EQ(screens.popups, (std::vector<POPUP>{POPUP::RankUp, POPUP::RankUp}));
}

// The promoted game: shown when one draw from {0, 1, 2} gives 1, at most once
// a run; the draw is made once whether or not a game is promoted.
TEST_F(HangarPopup, ThePromotionIsDrawnOnceARun) {
    // Seeds whose first draw from {0, 1, 2} is 1 and is not 1.
    std::optional<std::uint32_t> hit, miss;
    // Looks the seeds up at run time instead of fixing them, so the test does not depend on the
    // generator's exact sequence. The loop ends as soon as both kinds are found.
    for (std::uint32_t seed = 1; seed < 200 && (!hit || !miss); ++seed) {
        // Seeded anew each time, so the number tested is the first draw after that seed. Range
        // leaves out its upper bound, hence 3 for the numbers 0 to 2.
        engine::SeedRandomGenerators(seed);
        (engine::SharedRandom().Range(0, 3) == 1 ? hit : miss) = seed;
    }
    ASSERT_TRUE(hit && miss);
    // Marks the game as rated, since session 5 would otherwise open the rate-us popup where a case
    // expects none.
    TarvikAnalytics::SetTag("rate_us", 1);
    OurGameData promoted;
    promoted.Name = "Other";
    promoted.Bundle = "com.example.other";
    promoted.CountryCodes = "All";
    struct Case {
        const char* name;
        std::uint32_t seed;
        bool promotedGame;
        bool shownBefore;
        std::optional<POPUP> expected;
        bool showedAfter;
    };
    // Drawing 1 uses up the run's chance even with no game to show, so the third case ends with
    // the flag set and no popup. Any other draw leaves the flag clear, and a later arrival draws
    // again.
    const Case cases[] = {
        {"drawn 1: the promoted game shows", *hit, true, false, POPUP::OurGames, true},
        {"drawn other: nothing, asked again later", *miss, true, false, std::nullopt, false},
        {"drawn 1 without a promoted game", *hit, false, false, std::nullopt, true},
        {"shown already this run", *hit, true, true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.popups.clear();
        CommonDB::OurGames.clear();
        if (c.promotedGame) CommonDB::OurGames.push_back(promoted);
        // The counter is a stored tag that grows over the cases, so each case compares with the
        // value just before its call.
        const int featuredBefore = TarvikAnalytics::GetTagInt("FeaturedGame_Showed", 0);
        gm->firstTimeMainBase = false;
        gm->promotionShowed = c.shownBefore;
        // Seeded right before the call, so the promotion draw has to be the first one
        // ChooseHangarPopup takes from the shared generator.
        engine::SeedRandomGenerators(c.seed);
        gm->ChooseHangarPopup(5);
        EXPECT_EQ(Shown(), c.expected);
        EXPECT_EQ(gm->promotionShowed, c.showedAfter);
        EXPECT_EQ(TarvikAnalytics::GetTagInt("FeaturedGame_Showed", 0), featuredBefore + (c.expected ? 1 : 0));
    }
}

TEST(RecentDefeats, CountsTheLastFiveOnlyWhenTheLastWasLost) {
    using E = END_REASON;
    struct Case {
        std::vector<E> ends;
        int expected;
    };
    // Only the last five entries count, and only if the last is a defeat. In the six-entry case
    // with two expected, the oldest defeat falls out of the window and leaves Defeat, Victory,
    // Victory, Victory, Defeat. ToHangar and LostConnection do not count as defeats.
    const Case cases[] = {
        {{}, 0},
        {{E::Defeat, E::Defeat, E::Defeat, E::Defeat}, 0},
        {{E::Defeat, E::Defeat, E::Defeat, E::Defeat, E::Defeat}, 5},
        {{E::Defeat, E::Defeat, E::Defeat, E::Defeat, E::Victory}, 0},
        {{E::Victory, E::ToHangar, E::Victory, E::Defeat, E::Defeat}, 2},
        {{E::Defeat, E::Victory, E::Victory, E::Victory, E::Victory, E::Defeat}, 1},
        {{E::Defeat, E::Defeat, E::Victory, E::Victory, E::Victory, E::Defeat}, 2},
        {{E::Defeat, E::Victory, E::Defeat, E::LostConnection, E::Defeat, E::Defeat}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ends.size()) + " entries");
        EXPECT_EQ(GameManager::RecentDefeats(c.ends), c.expected);
    }
}

TEST(DrawWeather, NightOneInTenRainThreeInTen) {
    struct Case {
        float r;
        WeatherCondition expected;
    };
    // The values sit on both sides of each limit: below 0.1 is Night, from 0.1 to below 0.7 is
    // Sunny, and the rest is Rain. The shares are 0.1, 0.6 and 0.3, and a draw of exactly 1 still
    // gives Rain.
    const Case cases[] = {
        {0.f, WeatherCondition::Night},     {0.0999f, WeatherCondition::Night}, {0.1f, WeatherCondition::Sunny},
        {0.6999f, WeatherCondition::Sunny}, {0.7f, WeatherCondition::Rain},     {1.f, WeatherCondition::Rain},
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::DrawWeather(c.r), c.expected) << "r = " << c.r;
}
}  // namespace
