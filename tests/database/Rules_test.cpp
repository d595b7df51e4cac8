/*
 * Checks the game's number rules and the reading of its database rows against worked values. The
 * first part covers levels, leagues, rewards, energy, missiles and difficulty curves, mostly as
 * tables of input and expected result. The second part feeds comma-separated rows to the record
 * readers and checks scaling, trimming and the handling of missing or surplus columns. CommonDB,
 * GameDic and the random generator are static, so tests set the tables, profile hooks or seed they
 * need before they call a rule, and some clear up after themselves.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "DBFixture.h"
#include "database/DBRow.h"
#include "database/GameDic.h"
#include "database/GameLang.h"
#include "database/StaticClass.h"

namespace {

// A level covers the points after its start up to and including the start of the next: 51 to 150
// is level 2. Zero and negative experience give level 0. The two billion case checks that large
// values do not overflow on the way.
TEST(DBRules, LevelsFromExperience) {
    struct Case {
        int xp, level;
    };
    // An experience exactly at a level's start still reads as the level below.
    for (Case c : {Case{0, 0}, {1, 1}, {50, 1}, {51, 2}, {150, 2}, {151, 3}, {300, 3}, {301, 4}, {500, 4}, {501, 5},
                   {-20, 0}, {2000000000, 8944}})
        EXPECT_EQ(CommonDB::XPtoLevel(c.xp), c.level) << c.xp;
    // Tests both edges of each level. For level 2, the next level starts at 150, which must still
    // read as 2, and one point past its own start, 51, must read as 2 already.
    for (int lvl = 1; lvl < 234; ++lvl) {
        ASSERT_EQ(CommonDB::XPtoLevel(CommonDB::LevelToXP(lvl + 1)), lvl) << lvl;
        ASSERT_EQ(CommonDB::XPtoLevel(CommonDB::LevelToXP(lvl) + 1), lvl) << lvl;
    }
}

TEST(DBRules, ExperienceAtLevelStartAndProgress) {
    EXPECT_EQ(CommonDB::LevelToXP(1), 0);
    EXPECT_EQ(CommonDB::LevelToXP(2), 50);
    EXPECT_EQ(CommonDB::LevelToXP(3), 150);
    EXPECT_EQ(CommonDB::LevelToXP(5), 500);
    struct Case {
        int xp;
        float percent;
    };
    // Progress is the part of the current level's span that is done. 100 lies in level 2, from 50
    // to 150, so it gives 50/100. 50 still counts as level 1 and shows a full bar, while 151 is
    // one point into the 150 points of level 3. Zero must give 0 although level 0 has no span.
    for (Case c : {Case{0, 0}, {25, 0.5f}, {50, 1}, {100, 0.5f}, {150, 1}, {151, 1.0f / 150}})
        EXPECT_FLOAT_EQ(CommonDB::LevelPercent(c.xp), c.percent) << c.xp;
}

TEST(DBRules, ExperienceFromGold) {
    struct Case {
        int gold, xp;
    };
    // One point for every 20 gold begun, rounded up: 20 gives 1 and 21 gives 2.
    for (Case c : {Case{0, 0}, {1, 1}, {20, 1}, {21, 2}, {40, 2}, {1000, 50}, {1001, 51}})
        EXPECT_EQ(CommonDB::GoldToXP(c.gold), c.xp) << c.gold;
}

// Builds rows from pairs of least trophies and prize. The category is the row's position, taken
// from the size before the row is added.
std::vector<LeagueData> Leagues(std::initializer_list<std::pair<int, int>> minAndPrize) {
    std::vector<LeagueData> out;
    for (auto [min, prize] : minAndPrize) out.push_back({"L", int(out.size()), min, prize});
    return out;
}

TEST_F(DBTest, LeaguesFromTrophies) {
    CommonDB::Leagues = Leagues({{0, 5}, {500, 3}, {1500, 100}});
    struct Case {
        int trophy, league;
        float percent;
    };
    // A league runs from its own minimum to just below the next one, so 1000 is halfway from 500
    // to 1500. The last league has no next one and goes on with the span before it: 3500 gives
    // (3500 - 500) / 1000 = 3. Below zero, -5 gives -5/500.
    for (Case c : {Case{-5, 0, -0.01f}, {0, 0, 0}, {250, 0, 0.5f}, {499, 0, 0.998f}, {500, 1, 0}, {1000, 1, 0.5f},
                   {1500, 2, 1}, {3500, 2, 3}}) {
        EXPECT_EQ(CommonDB::TrophyToLeague(c.trophy), c.league) << c.trophy;
        EXPECT_FLOAT_EQ(CommonDB::LeaguePercent(c.trophy), c.percent) << c.trophy;
    }
    // Below the first league: -1 to show, league 0 wherever a row is read.
    CommonDB::Leagues = Leagues({{10, 5}, {510, 3}});
    EXPECT_EQ(CommonDB::TrophyToLeague(5), -1);
    EXPECT_FLOAT_EQ(CommonDB::LeaguePercent(5), -0.01f);
    // The -1 from above must not be used as an index; the prize of the first league, 5, is paid
    // instead.
    EXPECT_EQ(CommonDB::DailyReward(-1, 0), 5);
}

TEST_F(DBTest, DailyRewardRoundsHalvesToEven) {
    CommonDB::Leagues = Leagues({{0, 5}, {500, 3}, {1500, 100}});
    struct Case {
        int league, day, gold;
    };
    // The prize grows by half of itself per day. 5 on day 1 gives 7.5 and rounds to 8, 3 on day 1
    // gives 4.5 and rounds to 4, and 5 on day 3 gives 12.5 and rounds to 12. Rounding halves up
    // would fail the last two.
    for (Case c : {Case{0, 1, 8}, {1, 1, 4}, {1, 0, 3}, {2, 0, 100}, {2, 1, 150}, {2, 2, 200}, {2, 4, 300}, {0, 3, 12}})
        EXPECT_EQ(CommonDB::DailyReward(c.league, c.day), c.gold) << c.league << " day " << c.day;
}

TEST_F(DBTest, EnergyGrowsOnePointPerRechargeUpToEight) {
    CommonDB::EnergyRechargeDur = 600;
    struct Case {
        int64_t elapsed;
        int energy;
    };
    // Whole recharge periods only: 4799 / 600 gives 7. The upper end is capped at 8 but the lower
    // end is not, so a start time 600 seconds ahead gives -1.
    for (Case c : {Case{0, 0}, {599, 0}, {600, 1}, {4799, 7}, {4800, 8}, {1000000000, 8}, {-600, -1}})
        EXPECT_EQ(CommonDB::EnergyAmountAt(1700000000 + c.elapsed, 1700000000), c.energy) << c.elapsed;
    EXPECT_EQ(CommonDB::EnergyCapacity(0), 8);
    EXPECT_EQ(CommonDB::EnergyCapacity(100000), 8);
    CommonDB::Profile.CurrentTimeRough = [] { return int64_t(10000); };
    // 1800 seconds have passed by the hooks' clock, and at 600 per point that makes 3.
    CommonDB::Profile.EnergyTime = [] { return 10000 - 1800; };
    EXPECT_EQ(CommonDB::EnergyCurrentAmount(), 3);
}

TEST_F(DBTest, WheelRowFollowsThePlayerLevel) {
    SpinWheelData low, high;
    low.MinLeague = 5;
    high.MinLeague = 12;
    for (int k = 0; k < SpinWheelData::Sectors; ++k) {
        // Rewards start at 100 and 1000, so the result shows both the row and the sector that were
        // read.
        low.WheelKind[k] = k == 0 ? -1 : k;
        low.WheelReward[k] = 100 + k;
        high.WheelKind[k] = -1;
        high.WheelReward[k] = 1000 + k;
    }
    CommonDB::SpinWheels = {low, high};
    struct Case {
        int sec, xp, kind, reward;
    };
    // Level 5 ends at xp 750, level 12 at 3300.
    for (Case c : {Case{0, 0, -1, 100}, {3, 750, 3, 103}, {3, 751, -1, 1003}, {9, 3300, -1, 1009}, {9, 3301, -1, 1009}}) {
        WheelPrize p = CommonDB::WheelInfo(c.sec, c.xp);
        EXPECT_EQ(p.Kind, c.kind) << c.xp;
        EXPECT_EQ(p.Reward, c.reward) << c.xp;
    }
}

TEST_F(DBTest, MissilesInSlotsAndTheirLocks) {
    struct Case {
        int id, slot, no;
    };
    for (Case c : {Case{3, 1, 0}, {22, 0, 14}, {7, 1, 2}, {12, 2, 2}, {0, 0, 0}})
        EXPECT_EQ(CommonDB::MissileNoInSlot(c.id, c.slot), c.no) << c.id << "/" << c.slot;

    CommonDB::Missiles.resize(3);
    CommonDB::Missiles[2].UnlockScore = 1000;
    // True means still locked. Either reaching the score, with 1000 itself enough, or having the
    // missile unlocked turns it to false.
    EXPECT_TRUE(CommonDB::MissileCondition(2, 999, false));
    EXPECT_FALSE(CommonDB::MissileCondition(2, 1000, false));
    EXPECT_FALSE(CommonDB::MissileCondition(2, 10, true));

    // The one-argument form asks these hooks. Missile 2 is not unlocked and 500 is below its 1000,
    // so it stays locked.
    CommonDB::Profile.Score = [] { return 500; };
    CommonDB::Profile.MissileUnlocked = [](int id) { return id == 1; };
    CommonDB::Profile.MissileSlot = [](int slot) { return 10 + slot; };
    EXPECT_TRUE(CommonDB::MissileCondition(2));
    EXPECT_EQ(CommonDB::MissileIDInSlot(0), 10);
    EXPECT_EQ(CommonDB::MissileIDInSlot(2), 12);
    // The hook would answer 13 for slot 3, so the 0 shows that its answer is not used for a slot
    // past the third.
    EXPECT_EQ(CommonDB::MissileIDInSlot(3), 0);
}

TEST_F(DBTest, FighterNumbersToIds) {
    CommonDB::Fighters.resize(4);
    // Number 0 occurs twice and 2 is missing: the first match wins, and an unknown number gives
    // -1.
    int nos[] = {0, 0, 1, 3};
    for (int i = 0; i < 4; ++i) {
        CommonDB::Fighters[i].UID = i;
        CommonDB::Fighters[i].No = nos[i];
    }
    EXPECT_EQ(CommonDB::FighterNo2ID(0), 0);
    EXPECT_EQ(CommonDB::FighterNo2ID(1), 2);
    EXPECT_EQ(CommonDB::FighterNo2ID(3), 3);
    EXPECT_EQ(CommonDB::FighterNo2ID(2), -1);
}

TEST(DBRules, LayerOfAMask) {
    struct Case {
        int mask, layer;
    };
    // Gives the highest set bit: 12 is 8 + 4, so the answer is 3 and not 2. Zero and negative
    // masks have no layer.
    for (Case c : {Case{0, -1}, {-4, -1}, {1, 0}, {2, 1}, {8, 3}, {12, 3}, {1 << 30, 30}})
        EXPECT_EQ(CommonDB::LayerMaskToLayer(c.mask), c.layer) << c.mask;
}

TEST_F(DBTest, DisplayScale) {
    CommonDB::FighterSpeedMltplyr = 1;
    EXPECT_FLOAT_EQ(CommonDB::WorldScaleSpeed(100), 720);  // km/h
    EXPECT_FLOAT_EQ(CommonDB::WorldScaleDistant(1000), 2);  // km
    // The speed multiplier is divided out again, so 200 at double speed shows the same 720 as 100
    // at normal speed.
    CommonDB::FighterSpeedMltplyr = 2;
    EXPECT_FLOAT_EQ(CommonDB::WorldScaleSpeed(200), 720);
}

TEST(DBRules, DifficultyCurves) {
    // After the name come the lower clamp, the upper clamp and then the three curve numbers a, b
    // and p of a + b * x^p. Here x = 2 gives 1 + 2 * 4 = 9, while x = 3 gives 19 and is cut to 10.
    DiffData d{"curve", 0, 10, 1, 2, 2};
    struct Case {
        float x, value;
    };
    for (Case c : {Case{0, 1}, {1, 3}, {2, 9}, {3, 10}}) EXPECT_FLOAT_EQ(d.Evaluate(c.x), c.value) << c.x;
    DiffData falling{"curve", 0.5f, 4, 4, -1, 0.5f};
    // 4 minus the root of 4 is 2. At 100 the curve gives -6, which the lower clamp lifts to 0.5.
    EXPECT_FLOAT_EQ(falling.Evaluate(4), 2);
    EXPECT_FLOAT_EQ(falling.Evaluate(100), 0.5f);
    EXPECT_FLOAT_EQ(falling.Evaluate(-1), 0.5f);  // not a number: the lower clamp
}

TEST_F(DBTest, CurvesSelectedByTheirEnumValue) {
    ASSERT_TRUE(CommonDB::LoadInfo(Shipped()));
    // The enum value picks the row, so the shipped rows must keep the order of the enum. A row put
    // in between would show up here as another description.
    EXPECT_EQ(CommonDB::DBDiff(Diff::MissionGold).Description, "MissionGold");
    EXPECT_EQ(CommonDB::DBDiff(Diff::OnlineChaseDur).Description, "OnlineChaseDur");
    EXPECT_FLOAT_EQ(CommonDB::DBDiff(Diff::MissionGold).Evaluate(0), 0.8f);
}

TEST(DBRows, ParsingIsStrictAndLocaleFree) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Spaces around the number and one plus sign are fine. Fractions, exponents, a second sign and
    // values too large for an int are refused rather than cut short.
    for (IntCase c : {IntCase{"42", true, 42}, {" -7 ", true, -7}, {"+3", true, 3}, {"3.0", false, 0}, {"", false, 0},
                      {"99999999999", false, 0}, {"1e3", false, 0}, {"+-3", false, 0}}) {
        int v = 0;
        EXPECT_EQ(DBParseInt(c.text, v), c.ok) << c.text;
        // The value counts only after success; nothing is expected of it when parsing fails.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct FloatCase {
        const char* text;
        bool ok;
        float value;
    };
    // A decimal comma is refused whatever the locale, and so are the words nan and inf and a
    // number beyond the range of float.
    for (FloatCase c : {FloatCase{"0.5", true, 0.5f}, {"-2", true, -2}, {"1e2", true, 100}, {"+.25", true, 0.25f},
                        {"0,5", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"1e99", false, 0}, {"x", false, 0}}) {
        float v = 0;
        EXPECT_EQ(DBParseFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    bool b = false;
    // Parse first, then look at the result: the short-circuit keeps b from being judged after a
    // failure. Case and outer spaces do not matter, but 1 is not accepted as true.
    EXPECT_TRUE(DBParseBool("TRUE", b) && b);
    EXPECT_TRUE(DBParseBool(" false ", b) && !b);
    EXPECT_FALSE(DBParseBool("1", b));
}

TEST_F(DBTest, RecordsFromRows) {
    // The second argument scales the record: with 2, the 3000 in the row becomes a radar of 6000.
    FighterData f = FighterData::Read("4, Hobby ,100,3,160,3000,3,1,15", 2);
    EXPECT_EQ(f.Name, "Hobby");
    EXPECT_FLOAT_EQ(f.Speed, 200);
    EXPECT_FLOAT_EQ(f.Radar, 6000);
    EXPECT_THROW(FighterData::Read("4,Hobby,100,3,160,3000,3,1", 1), DBError);

    InputData in = InputData::Read("Keyboard ,0.05,1,0.25,3,6");
    EXPECT_EQ(in.Description, "Keyboard ");  // kept as written

    int interval = 0;
    // The row has two counted lists, so later columns shift with the counts. The leading 2 takes
    // the next two names, and the 2 after 512 takes 30 and 70, which leaves 10 for DAPercent. An
    // unknown system name becomes None and keeps its place in the list. The interval comes back
    // through the second argument.
    ADConfigData ad = ADConfigData::Read("2,ConsentAds,Bogus,True,600,2.5,PlacementAds,3,1,4,5,6,512,2,30,70,10", interval);
    EXPECT_EQ(ad.ADSystems, (std::vector<ADSystem>{ADSystem::ConsentAds, ADSystem::None}));
    EXPECT_TRUE(ad.ExclusiveAd);
    EXPECT_EQ(interval, 600);
    EXPECT_FLOAT_EQ(ad.ADSystemDelay, 2.5f);
    EXPECT_EQ(ad.IntADSystem, ADSystem::PlacementAds);
    EXPECT_EQ(ad.IntADHangarCount, 3);
    EXPECT_EQ(ad.CountryTier, 1);
    EXPECT_EQ(ad.IntADOnlineCount, 6);
    EXPECT_EQ(ad.MinRam, 512);
    EXPECT_EQ(ad.ADvAccountPercent, (std::vector<int>{30, 70}));
    EXPECT_EQ(ad.DAPercent, 10);
    // Without the final 10 the two percentages use up the row and DAPercent has no column left.
    EXPECT_THROW(ADConfigData::Read("2,ConsentAds,Bogus,True,600,2.5,PlacementAds,3,1,4,5,6,512,2,30,70", interval),
                 DBError);
    // A negative count is refused before it can be used as a length.
    EXPECT_THROW(ADConfigData::Read("-1,True", interval), DBError);
    // A count of zero is allowed, and the surplus column only leads to a notice.
    ADConfigData::Read("0,False,1,3,None,0,0,0,0,0,0,1,50,0,extra", interval);
    EXPECT_TRUE(Logged("ADConfigData: Newer Version on Server"));

    // Criteria are parted by & and properties by semicolons, since the comma already parts the
    // columns. The name gets the DA_ prefix on reading.
    DeepAnalytic da = DeepAnalytic::Read("retention,true,a b > 1&c d = 2,level;gold");
    EXPECT_EQ(da.Name, "DA_retention");
    EXPECT_TRUE(da.IsEnabled());
    EXPECT_EQ(da.EventCriterias.size(), 2u);
    EXPECT_EQ(da.ClientProperties, (std::vector<std::string>{"level", "gold"}));
    // The flag alone is not enough: with nothing in the last two columns the record counts as
    // disabled.
    EXPECT_FALSE(DeepAnalytic::Read("x,True,,").IsEnabled());

    SpecialPackData pack = SpecialPackData::Read("0,Pack,2,50,img,3,5000,10,0,1000,5,20,10,12,3,20");
    EXPECT_FLOAT_EQ(pack.Price, 2);
    // The price column must be a whole number, so 2.5 fails instead of being rounded.
    EXPECT_THROW(SpecialPackData::Read("0,Pack,2.5,50,img,3,5000,10,0,1000,5,20,10,12,3,20"), DBError);
}

// The records read by a column table: a row of distinct values lands member by
// member, in the right form (translated, trimmed, named, whole, scaled).
TEST_F(DBTest, ColumnTablesPutEachColumnInItsMember) {
    // Nearly every value differs from the others, so two swapped columns cannot cancel out in the
    // comparisons below.
    MissionData m = MissionData::Read("3, Dawn ,10,20,30, a text ,4,2.5,5,6,7,8,Night,9");
    EXPECT_EQ(m.Name, "Dawn");
    EXPECT_EQ(m.Description, "a text");  // trimmed, not translated
    EXPECT_FLOAT_EQ(m.Stars, 2.5f);
    EXPECT_EQ(m.Weather, WeatherCondition::Night);
    EXPECT_EQ((std::vector<int>{m.UID, m.Score, m.Cost, m.Prize, m.SceneNo, m.MinFighterUID, m.RecTurret, m.RecMissile,
                                m.RecMissile4, m.RecFighterUID}),
              (std::vector<int>{3, 10, 20, 30, 4, 5, 6, 7, 8, 9}));

    MissileData ms = MissileData::Read("1,Dart,2,3,4,5,6,7.5,8,9.5,10.5,11.5", 2);
    EXPECT_EQ((std::vector<int>{ms.SprNo, ms.UnlockScore, ms.UnlockPrice, ms.MinAmmo, ms.AmmoCost}),
              (std::vector<int>{2, 3, 4, 5, 6}));
    // Exact in binary, so compared exactly; the speed is 8 × 2 × 10.
    EXPECT_EQ((std::vector<float>{ms.Damage, ms.Speed, ms.ReloadDur, ms.Tracking, ms.ScoreMltplyr}),
              (std::vector<float>{7.5f, 160.f, 9.5f, 10.5f, 11.5f}));

    SpecialPackData p = SpecialPackData::Read("7,Pack,2,50, img ,3,5000,10,11,12,13,14,15,16,17,18");
    EXPECT_EQ(p.UID, 7);
    EXPECT_EQ(p.ImagePath, "img");
    EXPECT_EQ((std::vector<int>{p.SaleAmnt, p.Fighter, p.GoldAmnt, p.SpinCouponAmnt, p.Ammo1ID, p.Ammo1Amnt, p.Ammo2ID,
                                p.Ammo2Amnt, p.Ammo3ID, p.Ammo3Amnt, p.CoopAmnt, p.FlareAmnt}),
              (std::vector<int>{50, 3, 5000, 10, 11, 12, 13, 14, 15, 16, 17, 18}));

    ADSystemData keys = ADSystemData::Read("Deema, k , r ,s,b,i,g");
    EXPECT_EQ(keys.AdSystem, ADSystem::Deema);
    EXPECT_EQ((std::vector<std::string>{keys.Key, keys.RewardVideo, keys.Skippable, keys.Banner, keys.Interstitial,
                                        keys.SegmentedRewardVideo}),
              (std::vector<std::string>{"k", "r", "s", "b", "i", "g"}));
    EXPECT_EQ(ADSystemData::Read(" Deema,k,r,s,b,i,g").AdSystem, ADSystem::None) << "the name is taken as written";

    // The first column is skipped, not parsed: a word stands there and the row still loads.
    LeagueData league = LeagueData::Read("ignored,Gold,1,200,300");
    EXPECT_EQ(league.Name, "Gold");
    EXPECT_EQ(league.Category, 1);
    EXPECT_EQ(league.MinTrophy, 200);
    EXPECT_EQ(league.PrizeMoney, 300);
    EXPECT_TRUE(OperationData::Read("2,Op,About,4,True").isOnline);
    EXPECT_FLOAT_EQ(DiffData::Read("x,d,1,2,3,4,5").P, 5);
}

// A row needs every column its record lists: one short fails naming the record,
// one longer loads with the newer-version notice.
TEST_F(DBTest, RecordRowsNeedTheirLastColumn) {
    struct Case {
        const char* type;
        std::string row;
        std::function<void(const std::string&)> read;
    };
    // Each row is exactly as long as its record needs, since the loop derives the short and the
    // long row from it. A record that gains a column needs one more value here.
    const Case cases[] = {
        {"FighterData", "0,F,1,2,3,4,5,6,7", [](const std::string& r) { FighterData::Read(r, 1); }},
        {"MissileData", "0,M,1,2,3,4,5,6,7,8,9,10", [](const std::string& r) { MissileData::Read(r, 1); }},
        {"GroundUnitData", "0,G,1,2", [](const std::string& r) { GroundUnitData::Read(r); }},
        {"MissionData", "0,M,1,2,3,d,4,5,6,7,8,9,Rain,10", [](const std::string& r) { MissionData::Read(r); }},
        {"OperationData", "0,O,d,1,False", [](const std::string& r) { OperationData::Read(r); }},
        {"LeagueData", "0,L,1,2,3", [](const std::string& r) { LeagueData::Read(r); }},
        {"DiffData", "0,d,1,2,3,4,5", [](const std::string& r) { DiffData::Read(r); }},
        {"InputData", "d,1,2,3,4,5", [](const std::string& r) { InputData::Read(r); }},
        {"OurGameData", "n,b,i,1,All,u", [](const std::string& r) { OurGameData::Read(r); }},
        {"ExperimentData", "n,e,1,2,3,d", [](const std::string& r) { ExperimentData::Read(r); }},
        {"ADSystemData", "Deema,k,r,s,b,i,g", [](const std::string& r) { ADSystemData::Read(r); }},
        {"SpecialPackData", "0,P,1,2,i,3,4,5,6,7,8,9,10,11,12,13",
         [](const std::string& r) { SpecialPackData::Read(r); }},
    };
    for (const Case& c : cases) {
        // The notice must be absent for the exact row and present for the long one, so messages
        // from earlier cases have to go first.
        log_.clear();
        EXPECT_NO_THROW(c.read(c.row)) << c.type;
        EXPECT_FALSE(Logged(std::string(c.type) + ": Newer Version on Server")) << c.type;
        try {
            // Cutting at the last comma removes one column: "0,G,1,2" becomes "0,G,1".
            c.read(c.row.substr(0, c.row.rfind(',')));
            ADD_FAILURE() << c.type << ": a row one column short loaded";
        } catch (const DBError& e) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the record's name.
            EXPECT_EQ(std::string(e.what()).rfind(std::string(c.type) + ": ", 0), 0u) << e.what();
        }
        EXPECT_NO_THROW(c.read(c.row + ",newer")) << c.type;
        EXPECT_TRUE(Logged(std::string(c.type) + ": Newer Version on Server")) << c.type;
    }
}

TEST_F(DBTest, AdConfigOfTheDeviceTier) {
    EXPECT_TRUE(CommonDB::ADConfig().ADSystems.empty());  // no rows: defaults
    EXPECT_FLOAT_EQ(CommonDB::ADConfig().ADSystemDelay, 3);
    ADConfigData a, b;
    a.CountryTier = 0;
    a.MinRam = 1;
    b.CountryTier = 2;
    b.MinRam = 2;
    // MinRam serves here as a mark to tell the two rows apart. Tier 2 has its own row; tier 1 has
    // none, and the first row answers.
    CommonDB::AdConfigs = {a, b};
    CommonDB::ADCountryTier = 2;
    EXPECT_EQ(CommonDB::ADConfig().MinRam, 2);
    CommonDB::ADCountryTier = 1;
    EXPECT_EQ(CommonDB::ADConfig().MinRam, 1);
}

TEST_F(DBTest, PromotionGameIsOnlyTheFirstRow) {
    EXPECT_EQ(OurGameData::PromotionGame(), nullptr);
    CommonDB::OurGames = {OurGameData{"A", "a", "a", 1, "US GB", "u"}, OurGameData{"B", "b", "b", 1, "All", "u"}};
    EXPECT_NE(OurGameData::PromotionGame(), nullptr);  // the empty country is in every list
    CommonDB::CountryCode = "IR";
    // The second row is open to all countries, yet it is not offered: only the first row is looked
    // at.
    EXPECT_EQ(OurGameData::PromotionGame(), nullptr);
    CommonDB::OurGames[0].CountryCodes = "All";
    // Points into the list itself, so the result must not be kept across a change of OurGames.
    EXPECT_EQ(OurGameData::PromotionGame(), &CommonDB::OurGames[0]);
}

TEST_F(DBTest, RandomClientNameUsesTheDefaultName) {
    // The name is the first column, trimmed, followed by a space and a number.
    CommonDB::DefaultUserRow = " Pilot ,0,500,0,0,5,10,600,20,16,15,2,3";
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string name = CommonDB::RandomClientName();
        ASSERT_EQ(name.substr(0, 6), "Pilot ");
        int n = std::stoi(name.substr(6));
        ASSERT_GE(n, 1000);
        ASSERT_LE(n, 9998);
        seen.insert(name);
    }
    // With about 9000 possible numbers, 200 draws should repeat only two or three times. The loose
    // bound catches a stuck generator and not ordinary chance.
    EXPECT_GT(seen.size(), 150u);
    // Translated, but kept as the translator typed it: the name is stored and
    // sent, and only the label puts it into display order.
    GameLang fa;
    fa.EnumLang = EnumLangs::fa;
    fa.LangAlign = Alignment::RightToLeft;
    fa.DBTexts = {{"Pilot", "\u062e\u0644\u0628\u0627\u0646"}};
    // The list was filled by hand, so the index has to be rebuilt before the tables are handed
    // over.
    fa.RebuildIndex();
    GameDic::UseTables(fa);
    GameDic::Lang = &fa;
    EXPECT_EQ(CommonDB::RandomClientName().rfind("\u062e\u0644\u0628\u0627\u0646 ", 0), 0u);
    EXPECT_NE(GameDic::db("Pilot"), GameDic::dbLogical("Pilot")) << "the look-up for labels is shaped";
    fa.DBTexts = {{"Pilot", ""}};
    EXPECT_EQ(CommonDB::RandomClientName().substr(0, 6), "Pilot ") << "an empty value is no translation";
    // Lang points at a local object, so it must be cleared before that object goes out of scope.
    GameDic::Lang = nullptr;
    GameDic::DBTexts.clear();
}

TEST(DBDictionary, DatabaseTextLookup) {
    // Only a backslash followed by n turns into a line feed; the doubled backslash before x stays
    // as it is. An empty value and an unknown key both give back the key.
    GameDic::DBTexts = {{"Kestrel", "Falke"}, {"Empty", ""}, {"Lines", "one\\ntwo\\\\x"}};
    EXPECT_EQ(GameDic::db("Kestrel"), "Falke");
    EXPECT_EQ(GameDic::db("Empty"), "Empty");
    EXPECT_EQ(GameDic::db("Unknown"), "Unknown");
    EXPECT_EQ(GameDic::db("Lines"), "one\ntwo\\\\x");
    GameDic::DBTexts.clear();
}

TEST(DBShuffle, PermutesInPlaceOnTheSharedGenerator) {
    std::vector<int> list(20);
    for (int i = 0; i < 20; ++i) list[i] = i;
    StaticClass::Seed(7);
    std::vector<int> a = list;
    StaticClass::Shuffle(a);
    StaticClass::Seed(7);
    std::vector<int> b = list;
    StaticClass::Shuffle(b);
    EXPECT_EQ(a, b);  // one generator: the same seed, the same order
    // The order is fixed by the seed, so this check cannot fail now and then by chance.
    EXPECT_NE(a, list);
    std::sort(a.begin(), a.end());
    // Sorting back to the start list shows that no element was lost or doubled.
    EXPECT_EQ(a, list);

    // Every order of three elements comes up, each about a sixth of the time.
    std::map<std::vector<int>, int> counts;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> three{1, 2, 3};
        StaticClass::Shuffle(three);
        ++counts[three];
    }
    // The map holds only orders that came up, so the loop below could not notice a missing one.
    EXPECT_EQ(counts.size(), 6u);
    // 6000 shuffles over six orders make 1000 each. Chance moves a count by about 29, so 150
    // leaves ample room and still catches a lopsided shuffle.
    for (auto& [order, n] : counts) EXPECT_NEAR(n, 1000, 150);

    std::vector<int> empty, one{5};
    StaticClass::Shuffle(empty);
    StaticClass::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{5});
}

TEST(DBRandom, IntegerBoundsAndRealEnds) {
    StaticClass::Seed(11);
    std::set<int> values;
    for (int i = 0; i < 2000; ++i) values.insert(StaticClass::RandomInt(3, 7));
    // The upper bound is left out: 3 to 7 gives 3, 4, 5 and 6. Equal bounds give that number,
    // although the range is then empty.
    EXPECT_EQ(values, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(StaticClass::RandomInt(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        float v = StaticClass::RandomRange(-1, 1);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
    }
    EXPECT_EQ(StaticClass::RandomRange(2, 2), 2);
}

}  // namespace
