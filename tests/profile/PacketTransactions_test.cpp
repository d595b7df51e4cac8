// The profile transactions' rules: prizes, match-making score, energy, daily
// rewards, codes, and the game-over report that follows a mission.
#include <nlohmann/json.hpp>

#include "PacketFixture.h"
#include "database/CommonDB.h"

namespace {
using nlohmann::json;

class PacketTransactionsTest : public PacketFixture {
protected:
    void SetUp() override {
        PacketFixture::SetUp();
        CommonDB::Reset();
        CommonDB::Leagues = {LeagueData{"Bronze", 1, 0, 100}, LeagueData{"Silver", 2, 500, 200}};
        MissionData career;
        career.Prize = 60000;
        CommonDB::CareerMissions = {career, career};
        CommonDB::Operations = {OperationData{0, "Career", "", 0, false}, OperationData{1, "Endless", "", 0, false},
                                OperationData{2, "Team", "", 0, true}};
        CommonDB::MMScoreDown = 3;
        CommonDB::EnergyRechargeDur = 600;
        CommonDB::DailyRewardInterval = 86400;
        CommonDB::GiftCode = "SkyGift";
        CommonDB::GiftGold = 250;
        CommonDB::InviteRedeemGold = 300;
        GameClient::SetMainId(kId);
    }
    void TearDown() override {
        CommonDB::Reset();
        PacketFixture::TearDown();
    }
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
    t.gold4Score = 10;
    const int gold = live->gold;
    EXPECT_EQ(Finish(END_REASON::Victory, t, reasons), 60000);
    EXPECT_EQ(live->missions_data[16].Level, 1);
    EXPECT_EQ(Finish(END_REASON::Victory, t, reasons), 2500);  // 60000 / 20 = 3000, capped
    CommonDB::CareerMissions[1].Prize = 1000;
    EXPECT_EQ(Finish(END_REASON::Victory, t, reasons), 50);
    EXPECT_EQ(Finish(END_REASON::Defeat, t, reasons), 0);
    EXPECT_EQ(live->gold, gold + 60000 + 2500 + 50 + 4 * 10);
}

TEST_F(PacketTransactionsTest, MatchMakingScoreFollowsKillsDeathsAndDefeatStreaks) {
    struct Case {
        int start;
        std::vector<END_REASON> before;
        END_REASON reason;
        int kills, deaths;
        int expected;
    };
    using R = END_REASON;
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
    const int ammo = live->missiles_data[live->missile_slot_1].Ammo, flares = live->missiles_data[15].Ammo;
    Finish(END_REASON::Defeat, t, reasons);
    EXPECT_EQ(live->wave, 6);
    EXPECT_EQ(live->missiles_data[live->missile_slot_1].Ammo, ammo + 3);
    EXPECT_EQ(live->missiles_data[15].Ammo, flares + 2);
    EXPECT_EQ(reasons, std::vector<END_REASON>{END_REASON::Defeat});
    Drain(0, "offline");  // the report follows whatever the update's answer
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> keys;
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
    live->energy_time = 0;  // long ago: full
    PacketManager::MissionStart();
    EXPECT_EQ(CommonDB::EnergyAmountAt(now, live->energy_time), 7);
    live->energy_time = static_cast<int>(now - 3 * 600);
    PacketManager::MissionStart();
    EXPECT_EQ(CommonDB::EnergyAmountAt(now, live->energy_time), 2);
    for (int amount : {0, 5, 8}) {
        PacketManager::ShopFillenergy(1, amount);
        EXPECT_EQ(CommonDB::EnergyAmountAt(now, live->energy_time), amount);
    }
    std::vector<int> days, rewards;
    for (int i = 0; i < 6; ++i) {
        days.push_back(live->reward_day);
        int reward = 0;
        PacketManager::ShopDailyReward(reward);
        rewards.push_back(reward);
    }
    EXPECT_EQ(days, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(rewards, (std::vector<int>{100, 150, 200, 250, 300, 100}));
    EXPECT_EQ(live->reward_finish, now + 86400);
}

TEST_F(PacketTransactionsTest, GiftAndInvitationCodes) {
    const int gold = live->gold;
    PacketManager::ShopGiftRedeem("SKYGIFT");
    PacketManager::ShopGiftRedeem("skygift");
    PacketManager::ShopGiftRedeem("other");
    EXPECT_EQ(toasts, (std::vector<std::string>{"gift_success", "gift_used", "gift_incorrect"}));
    EXPECT_EQ(live->gift_code, "skygift");
    EXPECT_EQ(live->gold, gold + 250);
    CommonDB::GiftCode = "none";
    live->gift_code.clear();
    toasts.clear();
    PacketManager::ShopGiftRedeem("none");
    EXPECT_EQ(toasts, std::vector<std::string>{"gift_incorrect"}) << "\"none\" means no gift code";

    GameClient::SetMainNo(7);
    toasts.clear();
    PacketManager::ShopInvRedeem(-1);
    PacketManager::ShopInvRedeem(7);
    EXPECT_EQ(toasts, (std::vector<std::string>{"inv_incorrect_id", "inv_my_code"}));
    Drain(200, "ok");
    sent.clear();
    toasts.clear();
    PacketManager::ShopInvRedeem(12);
    Frame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, "client_inv/12/300");
    EXPECT_EQ(json::parse(sent[0].body), json({{"id", kId}})) << "the redeeming account";
    sent[0].reply(200, "none");
    EXPECT_EQ(toasts, std::vector<std::string>{"inv_incorrect_id"});
    EXPECT_FALSE(live->inv_redeem);
    PacketManager::ShopInvRedeem(12);
    Frame();
    sent.back().reply(200, "ok");
    EXPECT_TRUE(live->inv_redeem);
    EXPECT_EQ(live->gold, gold + 250 + 300);
    Frame();
    EXPECT_EQ(sent.back().body, R"({"gold":)" + std::to_string(live->gold) + R"(,"inv_redeem":true})");
    toasts.clear();
    PacketManager::ShopInvRedeem(13);
    EXPECT_EQ(toasts, std::vector<std::string>{"inv_used_before"});
}

TEST_F(PacketTransactionsTest, NamesLoseTheMarksThatSplitListsAndRosters) {
    PacketManager::ClientChangeName("A\"ce#1:2,3;4'\\\n");
    EXPECT_EQ(live->name, "Ace1234");
}
}  // namespace
