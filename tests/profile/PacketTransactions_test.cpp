// The profile transactions' rules: prizes, match-making score, energy, daily
// rewards, codes, and the game-over report that follows a mission.
#include <functional>
#include <nlohmann/json.hpp>

#include "PacketFixture.h"
#include "database/CommonDB.h"

namespace {
using nlohmann::json;

// Runs single PacketManager transactions against the profile in live and checks the changed
// fields, the toasts and the requests they lead to. SetUp fills CommonDB with small tables whose
// numbers the expectations are worked out from, so a change there shifts results in several tests.
// A transaction takes effect or queues a request at the call; Frame moves queued work on to sent,
// where a test can answer it with reply, while Drain answers what is waiting with one given
// result. CommonDB is static state, so it is reset on both sides of each test.
class PacketTransactionsTest : public PacketFixture {
protected:
    void SetUp() override {
        PacketFixture::SetUp();
        CommonDB::Reset();
        CommonDB::Leagues = {LeagueData{"Bronze", 1, 0, 100}, LeagueData{"Silver", 2, 500, 200}};
        MissionData career;
        // Large enough that a twentieth of it, 3000, lies above the 2500 cap on repeat prizes.
        career.Prize = 60000;
        CommonDB::CareerMissions = {career, career};
        // Tests choose a row by its index through the tally's operation: 0 for the career prize, 1
        // for the wave record, 2 for the match-making score. Keep each row's first value equal to
        // its position.
        CommonDB::Operations = {OperationData{0, "Career", "", 0, false}, OperationData{1, "Endless", "", 0, false},
                                OperationData{2, "Team", "", 0, true}};
        CommonDB::MMScoreDown = 3;
        // Seconds for one unit of energy, so an energy_time 3 * 600 seconds back stands for three
        // units.
        CommonDB::EnergyRechargeDur = 600;
        CommonDB::DailyRewardInterval = 86400;
        // Written in mixed case so that the gift test also covers matching without regard to case.
        CommonDB::GiftCode = "SkyGift";
        CommonDB::GiftGold = 250;
        CommonDB::InviteRedeemGold = 300;
        GameClient::SetMainId(kId);
    }
    void TearDown() override {
        CommonDB::Reset();
        PacketFixture::TearDown();
    }
    // Takes the tally by value, so one tally can serve several calls in a row. The reasons list is
    // passed by reference and MissionFinished appends to it, which is how a run of calls on the
    // same list builds up a history.
    int Finish(END_REASON reason, PacketManager::MissionTally t, std::vector<END_REASON>& reasons) {
        int prize = PacketManager::MissionFinished(reason, t, reasons);
        return prize;
    }
};

TEST_F(PacketTransactionsTest, CareerPrizeIsPaidInFullOnceThenAtMostATwentiethCappedAt2500) {
    std::vector<END_REASON> reasons;
    PacketManager::MissionTally t;
    t.operation = 0;
    t.missionNo = 1;
    // Gold earned by score is credited on top of the prize and is not part of the returned value,
    // which stays at 60000 below.
    t.gold4Score = 10;
    const int gold = live->gold;
    EXPECT_EQ(Finish(END_REASON::Victory, t, reasons), 60000);
    // Career mission 1 has its record at index 16. Index 1 of the same table is where
    // MissionUnlock(1) records an endless mission, so the two kinds must not be mixed up.
    EXPECT_EQ(live->missions_data[16].Level, 1);
    EXPECT_EQ(Finish(END_REASON::Victory, t, reasons), 2500);  // 60000 / 20 = 3000, capped
    CommonDB::CareerMissions[1].Prize = 1000;
    // 1000 / 20 = 50, which is below the cap and so is paid as it is.
    EXPECT_EQ(Finish(END_REASON::Victory, t, reasons), 50);
    EXPECT_EQ(Finish(END_REASON::Defeat, t, reasons), 0);
    // The score gold counts four times because the defeat credits it too, although its prize is 0.
    EXPECT_EQ(live->gold, gold + 60000 + 2500 + 50 + 4 * 10);
}

TEST_F(PacketTransactionsTest, MatchMakingScoreFollowsKillsDeathsAndDefeatStreaks) {
    struct Case {
        int start;
        // The outcomes of earlier missions, oldest first; the mission under test is appended after
        // them.
        std::vector<END_REASON> before;
        END_REASON reason;
        int kills, deaths;
        int expected;
    };
    using R = END_REASON;
    // The streak penalty replaces the kill balance: row three has 9 kills and no deaths, yet drops
    // from 50 to 35. Without a streak the balance counts, 5 - 2 = 3 in the first row. In the
    // second, a third death costs one more point, so 50 - 1 + 2 = 51. A negative balance takes no
    // such extra point, hence 50 - 3 = 47 in the last row. Both ends are clamped: 10 - 15 gives 0
    // and 99 + 9 gives 100.
    const std::vector<Case> cases = {
        {50, {}, R::Victory, 5, 2, 53},                          // +3
        {50, {}, R::Victory, 5, 3, 51},                          // -1 then +2
        {50, {R::Defeat, R::Defeat}, R::Defeat, 9, 0, 35},       // third defeat in a row: -15
        {10, {R::Victory, R::Defeat, R::Defeat}, R::Defeat, 0, 0, 0},  // -15, not below 0
        {99, {}, R::Victory, 9, 0, 100},                         // not above 100
        {50, {}, R::Defeat, 1, 4, 47},                           // k - d < 0: just -3
    };
    for (const auto& c : cases) {
        live->mm_score = c.start;
        // A fresh copy per case, because Finish appends to the list and a shared one would carry a
        // defeat streak into the next row.
        std::vector<END_REASON> reasons = c.before;
        PacketManager::MissionTally t;
        t.operation = 2;
        t.kills = c.kills;
        t.deaths = c.deaths;
        Finish(c.reason, t, reasons);
        EXPECT_EQ(live->mm_score, c.expected) << c.start << " k" << c.kills << " d" << c.deaths;
    }
}

TEST_F(PacketTransactionsTest, MissionFinishedSendsItsKeysThenTheGameOverReport) {
    std::vector<END_REASON> reasons;
    PacketManager::MissionTally t;
    t.operation = 1;
    t.waveNo = 7;
    t.score = 40;
    t.missile1Ammo = 3;
    t.antiMissileAmmo = 2;
    // Read before the mission ends, since leftover ammunition is added to the stock rather than
    // replacing it. The tally's antiMissileAmmo goes to missile record 15, whichever missile sits
    // in slot 1.
    const int ammo = live->missiles_data[live->missile_slot_1].Ammo, flares = live->missiles_data[15].Ammo;
    Finish(END_REASON::Defeat, t, reasons);
    // The stored wave is one less than the tally's: ending in wave 7 records 6, and the report
    // below carries the same 6.
    EXPECT_EQ(live->wave, 6);
    EXPECT_EQ(live->missiles_data[live->missile_slot_1].Ammo, ammo + 3);
    EXPECT_EQ(live->missiles_data[15].Ammo, flares + 2);
    EXPECT_EQ(reasons, std::vector<END_REASON>{END_REASON::Defeat});
    Drain(0, "offline");  // the report follows whatever the update's answer
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> keys;
    // An ordered_json keeps the keys in the order of the text. The plain json type sorts them by
    // name, which would hide a change in the order sent.
    const auto update = nlohmann::ordered_json::parse(sent[0].body);
    for (auto it = update.begin(); it != update.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"gold", "score", "mm_score", "missiles_data", "wave", "missions_data"}));
    EXPECT_EQ(sent[1].url, "game_over");
    json report = json::parse(sent[1].body);
    EXPECT_EQ(report["_id"], kId);
    EXPECT_EQ(report["trophy"], live->score);
    EXPECT_EQ(report["wave"], 6);
    EXPECT_EQ(report["league_no"], 1);
}

TEST_F(PacketTransactionsTest, EnergyAndDailyRewards) {
    const std::int64_t now = PacketManager::Now();
    // With the recharge start at 0, far more time has passed than a full store needs. The amount
    // is capped at 8, so one start leaves 7.
    live->energy_time = 0;  // long ago: full
    PacketManager::MissionStart();
    EXPECT_EQ(CommonDB::EnergyAmountAt(now, live->energy_time), 7);
    // Three units have recharged and the start takes one, which leaves 2.
    live->energy_time = static_cast<int>(now - 3 * 600);
    PacketManager::MissionStart();
    EXPECT_EQ(CommonDB::EnergyAmountAt(now, live->energy_time), 2);
    // The fill sets the amount instead of adding to it: the 0 comes first and lowers the 2 left
    // from above, and 8 after 5 gives 8.
    for (int amount : {0, 5, 8}) {
        PacketManager::ShopFillenergy(1, amount);
        EXPECT_EQ(CommonDB::EnergyAmountAt(now, live->energy_time), amount);
    }
    std::vector<int> days, rewards;
    // Six claims go once round the five-day cycle and one step further. The reward is 100 + 50 *
    // day, so day 4 pays 300 and the sixth claim is back at 100.
    for (int i = 0; i < 6; ++i) {
        // Recorded before the claim, because ShopDailyReward moves reward_day on.
        days.push_back(live->reward_day);
        int reward = 0;
        PacketManager::ShopDailyReward(reward);
        rewards.push_back(reward);
    }
    EXPECT_EQ(days, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(rewards, (std::vector<int>{100, 150, 200, 250, 300, 100}));
    // The waiting time is counted from the moment of the claim. Six claims in a row still leave
    // one interval, not six.
    EXPECT_EQ(live->reward_finish, now + 86400);
}

TEST_F(PacketTransactionsTest, GiftAndInvitationCodes) {
    const int gold = live->gold;
    PacketManager::ShopGiftRedeem("SKYGIFT");
    PacketManager::ShopGiftRedeem("skygift");
    PacketManager::ShopGiftRedeem("other");
    EXPECT_EQ(toasts, (std::vector<std::string>{"gift_success", "gift_used", "gift_incorrect"}));
    // The profile stores the lower-case form, which lets the second attempt be recognised as used
    // however it is typed.
    EXPECT_EQ(live->gift_code, "skygift");
    EXPECT_EQ(live->gold, gold + 250);
    CommonDB::GiftCode = "none";
    // With the last redeemed code gone, the refusal below cannot come from the check for a used
    // code.
    live->gift_code.clear();
    toasts.clear();
    PacketManager::ShopGiftRedeem("none");
    EXPECT_EQ(toasts, std::vector<std::string>{"gift_incorrect"}) << "\"none\" means no gift code";

    GameClient::SetMainNo(7);
    toasts.clear();
    PacketManager::ShopInvRedeem(-1);
    PacketManager::ShopInvRedeem(7);
    EXPECT_EQ(toasts, (std::vector<std::string>{"inv_incorrect_id", "inv_my_code"}));
    // Answers whatever the gift redeem left waiting, so that the single request counted below is
    // the invitation.
    Drain(200, "ok");
    sent.clear();
    toasts.clear();
    PacketManager::ShopInvRedeem(12);
    Frame();
    ASSERT_EQ(sent.size(), 1u);
    // The address carries the typed code and the InviteRedeemGold amount; the redeeming account
    // travels in the body.
    EXPECT_EQ(sent[0].url, "client_inv/12/300");
    EXPECT_EQ(json::parse(sent[0].body), json({{"id", kId}})) << "the redeeming account";
    // Status 200 alone is not a success: the body decides, and "none" means that no such code was
    // found. The same code can be tried again straight away.
    sent[0].reply(200, "none");
    EXPECT_EQ(toasts, std::vector<std::string>{"inv_incorrect_id"});
    EXPECT_FALSE(live->inv_redeem);
    PacketManager::ShopInvRedeem(12);
    Frame();
    sent.back().reply(200, "ok");
    EXPECT_TRUE(live->inv_redeem);
    // The credit comes with the "ok" answer, not with the call. The starting gold was read before
    // the gift, so 250 + 300 is expected.
    EXPECT_EQ(live->gold, gold + 250 + 300);
    // The answer changed the profile, and that update needs another frame to go out. Its text is
    // compared exactly, so it may hold just the two changed fields, in this order.
    Frame();
    EXPECT_EQ(sent.back().body, R"({"gold":)" + std::to_string(live->gold) + R"(,"inv_redeem":true})");
    toasts.clear();
    // A different code is refused as well, because inv_redeem belongs to the account and not to
    // the code.
    PacketManager::ShopInvRedeem(13);
    EXPECT_EQ(toasts, std::vector<std::string>{"inv_used_before"});
}

// No gift code in the database ("none" or nothing) and an empty typed code are
// always wrong, whatever the profile last redeemed; nothing is paid or sent.
TEST_F(PacketTransactionsTest, GiftCodesThatNeverPay) {
    struct Case {
        std::string dbCode, lastRedeemed, typed;
    };
    // The second row shows that a last redeemed code equal to the typed one still gives
    // "gift_incorrect" and not "gift_used". The third shows that the word none is recognised in
    // any case, and the last that a beginning of the code is not enough.
    for (const Case& c : std::vector<Case>{{"none", "", "none"},
                                           {"none", "none", "none"},
                                           {"NONE", "", "None"},
                                           {"", "", ""},
                                           {"", "", "anything"},
                                           {"skygift", "", ""},
                                           {"skygift", "", "skygif"}}) {
        CommonDB::GiftCode = c.dbCode;
        live->gift_code = c.lastRedeemed;
        const int gold = live->gold;
        toasts.clear();
        PacketManager::ShopGiftRedeem(c.typed);
        Frame();
        EXPECT_EQ(toasts, std::vector<std::string>{"gift_incorrect"}) << c.dbCode << "/" << c.typed;
        EXPECT_EQ(live->gold, gold) << c.dbCode << "/" << c.typed;
        EXPECT_EQ(live->gift_code, c.lastRedeemed);
    }
    // Checked once for the whole table, since each case ran a Frame that would have sent a queued
    // request.
    EXPECT_TRUE(sent.empty());
}

// A second redeem while the first is on its way is refused; an account that
// became redeemed before the answer arrived is not credited again.
TEST_F(PacketTransactionsTest, InvitationRedeemIsOneAtATime) {
    GameClient::SetMainNo(7);
    const int gold = live->gold;
    PacketManager::ShopInvRedeem(12);
    // The redeem counts as pending from the call on, before a Frame has sent anything.
    EXPECT_TRUE(PacketManager::InvRedeemPending());
    toasts.clear();
    PacketManager::ShopInvRedeem(12);
    PacketManager::ShopInvRedeem(13);
    EXPECT_EQ(toasts, (std::vector<std::string>{"request_pending", "request_pending"}));
    Frame();
    ASSERT_EQ(sent.size(), 1u) << "one request for three taps";
    live->inv_redeem = true;  // a merge arrived meanwhile
    toasts.clear();
    // The server says yes, but the flag is looked at again when the answer arrives, so the gold
    // stays as it was and the pending state still ends.
    sent[0].reply(200, "ok");
    EXPECT_FALSE(PacketManager::InvRedeemPending());
    EXPECT_EQ(live->gold, gold) << "no second credit";
    EXPECT_EQ(toasts, std::vector<std::string>{"inv_used_before"});

    // A failed request frees the redeem for another try.
    live->inv_redeem = false;
    PacketManager::ShopInvRedeem(12);
    Drain(0, "no connection");
    EXPECT_FALSE(PacketManager::InvRedeemPending());
    EXPECT_EQ(live->gold, gold);
    PacketManager::ShopInvRedeem(12);
    // Dropping the queue also drops the answer that would end the pending state, so ClearQueue has
    // to end it itself; otherwise later redeems would keep getting "request_pending".
    PacketManager::ClearQueue();
    EXPECT_FALSE(PacketManager::InvRedeemPending()) << "a dropped request never answers";
}

TEST_F(PacketTransactionsTest, NamesLoseTheMarksThatSplitListsAndRosters) {
    // Eight characters go: the double quote, hash, colon, comma, semicolon, apostrophe, backslash
    // and line break. Letters and digits keep their order.
    PacketManager::ClientChangeName("A\"ce#1:2,3;4'\\\n");
    EXPECT_EQ(live->name, "Ace1234");
}
// The purchase arithmetic, case by case: gold, experience (GoldToXP: 5 % of the
// gold, rounded up) and the item afterwards. No operation checks that the
// player can pay (the menus do); an item missing from the profile or the
// database is refused: logged, nothing changed, nothing sent.
TEST_F(PacketTransactionsTest, PurchasesChargeGoldAndGiveExperienceAndRefuseUnknownItems) {
    // Valid fighter ids are 0 to 3, so id 4 in the table below is the first one missing. Missiles
    // and endless missions end at id 2.
    CommonDB::Fighters.assign(4, FighterData{});
    CommonDB::Fighters[2].UpgradeCost = 1000;
    CommonDB::Fighters[3].UpgradeCost = 30;
    CommonDB::Missiles.assign(3, MissileData{});
    CommonDB::Missiles[1].AmmoCost = 45;
    CommonDB::Missiles[1].MinAmmo = 6;
    CommonDB::Missiles[1].UnlockPrice = 700;
    CommonDB::Missiles[2].UnlockPrice = 0;
    CommonDB::EndlessMissions.assign(3, MissionData{});
    CommonDB::EndlessMissions[1].Cost = 2500;
    struct Case {
        std::string what;
        std::function<void()> buy;
        int gold, xp;  // before
        int goldAfter, xpAfter;
        std::function<int()> item;  // the changed record field afterwards
        int itemAfter;
        bool sent;
    };
    constexpr int kSame = -99;  // the record is left as it was
    auto& f = live->fighters_data;
    auto& m = live->missiles_data;
    auto& e = live->missions_data;
    // Rows build on each other: gold and experience are set anew per row, but item records are
    // kept. Fighter 2 goes to level 1 and then 2, and the 18 rounds bought for missile 1 become 30
    // with the wheel's 12, so the order matters. Three packs cost 3 * 45 = 135, giving 865 gold,
    // 6.75 experience rounded up to 7, and 3 * 6 = 18 rounds.
    const std::vector<Case> cases = {
        {"buy a fighter", [] { PacketManager::FighterUpgrade(2); }, 5000, 10, 4000, 60, [&] { return f[2].Level; }, 1,
         true},
        {"upgrade it", [] { PacketManager::FighterUpgrade(2); }, 1000, 0, 0, 50, [&] { return f[2].Level; }, 2, true},
        {"1.5 experience rounds up", [] { PacketManager::FighterUpgrade(3); }, 100, 0, 70, 2,
         [&] { return f[3].Level; }, 1, true},
        {"not enough gold is not checked here", [] { PacketManager::FighterUpgrade(3); }, 10, 0, -20, 2,
         [&] { return f[3].Level; }, 2, true},
        {"fighter not in the database", [] { PacketManager::FighterUpgrade(4); }, 100, 5, 100, 5,
         [&] { return f[4].Level; }, kSame, false},
        {"fighter id -1", [] { PacketManager::FighterUpgrade(-1); }, 100, 5, 100, 5, [&] { return f[0].Level; }, kSame,
         false},
        {"three packs of ammunition", [] { PacketManager::MissileBuyAmmo(1, 3); }, 1000, 0, 865, 7,
         [&] { return m[1].Ammo; }, 18, true},
        {"no packs", [] { PacketManager::MissileBuyAmmo(1, 0); }, 1000, 4, 1000, 4, [&] { return m[1].Ammo; }, kSame,
         true},
        {"ammunition for a missile not in the database", [] { PacketManager::MissileBuyAmmo(5, 2); }, 1000, 4, 1000, 4,
         [&] { return m[5].Ammo; }, kSame, false},
        {"ammunition for id 100", [] { PacketManager::MissileBuyAmmo(100, 1); }, 1000, 4, 1000, 4,
         [&] { return m[1].Ammo; }, kSame, false},
        {"unlock a missile (no experience)", [] { PacketManager::MissileUnlock(1); }, 1000, 3, 300, 3,
         [&] { return m[1].Unlocked; }, 1, true},
        {"unlock a free missile", [] { PacketManager::MissileUnlock(2); }, 1000, 3, 1000, 3,
         [&] { return m[2].Unlocked; }, 1, true},
        {"unlock a missile not in the database", [] { PacketManager::MissileUnlock(3); }, 1000, 3, 1000, 3,
         [&] { return m[3].Unlocked; }, kSame, false},
        {"unlock an endless mission (no experience)", [] { PacketManager::MissionUnlock(1); }, 3000, 8, 500, 8,
         [&] { return e[1].Level; }, 1, true},
        {"mission not in the database", [] { PacketManager::MissionUnlock(7); }, 3000, 8, 3000, 8,
         [&] { return e[7].Level; }, kSame, false},
        {"wheel gold", [] { PacketManager::ShopAdReward(ADReason::SpinWheel, -1, 400); }, 100, 8, 500, 8,
         [&] { return m[1].Ammo; }, 18, true},
        {"wheel ammunition", [] { PacketManager::ShopAdReward(ADReason::SpinWheel, 1, 12); }, 100, 8, 100, 8,
         [&] { return m[1].Ammo; }, 30, true},
        {"wheel ammunition of no missile", [] { PacketManager::ShopAdReward(ADReason::SpinWheel, 100, 12); }, 100, 8,
         100, 8, [&] { return m[1].Ammo; }, kSame, true},
        {"another ad reason grants nothing here", [] { PacketManager::ShopAdReward(ADReason::Gold, -1, 400); }, 100, 8,
         100, 8, [&] { return m[1].Ammo; }, kSame, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        live->gold = c.gold;
        live->xp = c.xp;
        // Drops the previous row's request. No Frame runs in this loop, so the queue size below
        // counts what this purchase alone has queued.
        PacketManager::ClearQueue();
        logLines.clear();
        const int before = c.item();
        c.buy();
        EXPECT_EQ(live->gold, c.goldAfter);
        EXPECT_EQ(live->xp, c.xpAfter);
        EXPECT_EQ(c.item(), c.itemAfter == kSame ? before : c.itemAfter);
        // A purchase that changes nothing, such as zero packs, still queues its update; a refused
        // one queues none.
        EXPECT_EQ(PacketManager::Queue().size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            EXPECT_TRUE(Logged(": no item "));
        }
    }
}
}  // namespace
