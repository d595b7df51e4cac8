// The built-in database must load and keep every row role the game relies on.
// A content author who breaks one of them sees which here.
#include <algorithm>
#include <numeric>
#include <set>

#include "database/DBFixture.h"
#include "profile/GameClient.h"

namespace {

// Loads the built-in database once per test and checks the relations between its rows that code
// depends on, such as fixed index blocks, rising costs and references to existing fighters. SetUp
// installs the profile's validator for the default user row before loading, so a bad row already
// fails there. A failed load is a fatal assertion, which keeps the test body from running on empty
// tables. Most limits are ranges, which leaves room to tune values; exact numbers stand where rows
// are addressed by index.
class ShippedData : public DBTest {
protected:
    void SetUp() override {
        DBTest::SetUp();
        // Lets the loader check the default user row by the profile's own rules; it has to be in
        // place before TryLoadInfo runs.
        CommonDB::Game.ValidateDefaultClient = [](const std::string& row, std::string* error) {
            return GameClient::ValidateDefaultUserRow(row, error);
        };
        std::string error;
        ASSERT_EQ(CommonDB::TryLoadInfo(Shipped(), &error), CommonDB::LoadOutcome::Loaded) << error;
    }
};

TEST_F(ShippedData, TextIsPlainLfUtf8WithExactHeaders) {
    const std::string& t = Shipped();
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(t.find('\r'), std::string::npos);
    // The names must match the file letter by letter, including the three s in "Misssion Params".
    // A new section needs its name here as well.
    const std::set<std::string> known = {
        "Game Info", "Game Constants", "Experiments", "Deep Analytics", "AD Country Tier", "IAP Country Tier",
        "Push Notification", "AD Config", "AD Config B4 Release", "AD System Keys 1", "AD System Keys 2", "Our Games",
        "Misssion Params", "DFC Params", "Control Parameters", "Default Client", "Spin Wheel", "Difficulty",
        "Tip Of The Day", "Gold", "Spin Coupon", "Special Packs", "Leagues", "Operations", "Endless Missions",
        "Career Missions", "Fighters", "Missiles", "Ground Units", "Notes"};
    std::set<std::string> seen;
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t end = t.find('\n', pos);
        // The last line may lack a line feed. The end is then the text size, and the next position
        // lies past it, which ends the loop.
        if (end == std::string::npos) end = t.size();
        std::string line = t.substr(pos, end - pos);
        pos = end + 1;
        // A header is recognised by a # in the first column; one further along a line is plain
        // content.
        if (line.empty() || line[0] != '#') continue;
        // Every "#" line is a header: a stray one would cut a section short.
        EXPECT_TRUE(known.count(line.substr(1))) << line;
        EXPECT_TRUE(seen.insert(line.substr(1)).second) << "twice: " << line;
    }
    // The loop catches unknown and repeated headers; this comparison catches a missing one.
    EXPECT_EQ(seen, known);
}

TEST_F(ShippedData, EveryTableHasItsRowCount) {
    EXPECT_GE(CommonDB::Fighters.size(), 13u);
    EXPECT_LE(CommonDB::Fighters.size(), 17u);  // the hangar carousel's room
    // Three blocks of five, ids 0-4, 5-9 and 10-14, followed by the single rows 15 and 16.
    EXPECT_EQ(CommonDB::Missiles.size(), 17u);
    EXPECT_GE(CommonDB::GroundUnits.size(), 5u);
    EXPECT_EQ(CommonDB::Operations.size(), 5u);
    // One row for each value of the enum, which is used as the row index.
    EXPECT_EQ(CommonDB::Diffs.size(), std::size_t(Diff::Count));
    EXPECT_GE(CommonDB::Leagues.size(), 8u);
    EXPECT_LE(CommonDB::Leagues.size(), 10u);
    EXPECT_GE(CommonDB::CareerMissions.size(), 10u);
    EXPECT_LE(CommonDB::CareerMissions.size(), 20u);
    EXPECT_GE(CommonDB::EndlessMissions.size(), 4u);
    EXPECT_LE(CommonDB::EndlessMissions.size(), 7u);
    EXPECT_GE(CommonDB::SpinWheels.size(), 3u);
    EXPECT_LE(CommonDB::SpinWheels.size(), 5u);
    EXPECT_EQ(CommonDB::Inputs.size(), 4u);
    EXPECT_GE(CommonDB::TipOfTheDays.size(), 10u);
    EXPECT_FALSE(CommonDB::BuyGoldItems.empty());
    EXPECT_FALSE(CommonDB::SpinCouponItems.empty());
}

TEST_F(ShippedData, FightersHaveTheirRolesAndAProgression) {
    const auto& f = CommonDB::Fighters;
    // 0 and 1 are owned from the start; 1 is never shown and shares 0's number.
    EXPECT_EQ(f[0].UpgradeCost, 0);
    EXPECT_EQ(f[1].UpgradeCost, 0);
    EXPECT_EQ(f[1].No, f[0].No);
    // Starts at 2 because row 1 repeats row 0's number. From there the number is always the index
    // minus one plus row 0's number, so an index and a number must not be used for each other. Row
    // 2 is compared with row 1, which costs 0, so each fighter from 2 on has a price above zero.
    for (std::size_t i = 2; i < f.size(); ++i) {
        EXPECT_EQ(f[i].No, f[i - 1].No + 1) << i;
        EXPECT_GT(f[i].UpgradeCost, f[i - 1].UpgradeCost) << i;
        EXPECT_GT(f[i].Health, f[i - 1].Health) << i;
        EXPECT_GT(f[i].Speed, f[i - 1].Speed) << i;
        EXPECT_GT(f[i].Radar, f[i - 1].Radar) << i;
        EXPECT_GT(f[i].FirePower, f[i - 1].FirePower) << i;
    }
    // Row 1 needs a name of its own too, although it shares its number with row 0.
    std::set<std::string> names;
    for (const auto& x : f) {
        EXPECT_TRUE(names.insert(x.Name).second) << x.Name;
        EXPECT_LE(x.Health, CommonDB::MaxFighterHealth);
        EXPECT_LE(x.Speed, CommonDB::MaxFighterSpeed);
        EXPECT_LE(x.Radar, CommonDB::MaxFighterRadar);
        EXPECT_LE(x.FirePower, CommonDB::MaxFighterFirePower);
        // The play area is a 5000-unit square: radar within it, cruise speeds of jets.
        EXPECT_GE(x.Radar, 1000);
        EXPECT_LE(x.Radar, 5000);
        EXPECT_GE(CommonDB::WorldScaleSpeed(x.Speed), 500);   // km/h
        EXPECT_LE(CommonDB::WorldScaleSpeed(x.Speed), 1500);
    }
    // The count is kept apart from the vector and has to agree with it after loading.
    EXPECT_EQ(CommonDB::FightersCount, int(f.size()));
}

TEST_F(ShippedData, MissilesSitInTheirFixedBlocks) {
    const auto& m = CommonDB::Missiles;
    for (const auto& x : m) EXPECT_EQ(x.SprNo, x.UID + 1) << x.UID;
    // Default slot missiles are free; each block then unlocks later and costs more.
    for (int block : {0, 5, 10}) {
        EXPECT_EQ(m[block].UnlockScore, 0) << block;
        EXPECT_EQ(m[block].UnlockPrice, 0) << block;
        // Compares within a block only: the first row of a block restarts at zero, so row 5 is not
        // held against row 4.
        for (int i = block + 1; i < block + 5; ++i) {
            EXPECT_GT(m[i].UnlockScore, m[i - 1].UnlockScore) << i;
            EXPECT_GT(m[i].UnlockPrice, m[i - 1].UnlockPrice) << i;
            EXPECT_GT(m[i].Damage, m[i - 1].Damage) << i;
            EXPECT_GT(m[i].AmmoCost, m[i - 1].AmmoCost) << i;
        }
    }
    // Compares missiles of the same rank across the blocks, for example 2, 7 and 12. Rows 5-9 and
    // 10-14 both home, and the latter take longer to reload.
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(m[i].ReloadDur, 0.5f) << "guns fire fast: " << i;
        EXPECT_LT(m[i].Tracking, 1) << "guns do not home: " << i;
        EXPECT_GE(m[i + 5].Tracking, 1) << i + 5;
        EXPECT_GE(m[i + 10].Tracking, 1) << i + 10;
        EXPECT_LT(m[i + 5].ReloadDur, m[i + 10].ReloadDur) << "salvos reload slower";
    }
    // Rows 15 and 16 belong to no block and must be open from the first score on.
    EXPECT_EQ(m[15].UnlockScore, 0);
    EXPECT_EQ(m[16].UnlockScore, 0);
}

TEST_F(ShippedData, DefaultClientStartsAPlayableProfile) {
    ASSERT_TRUE(GameClient::ValidateDefaultUserRow(CommonDB::DefaultUserRow));
    std::vector<std::string> cols;
    std::string row = CommonDB::DefaultUserRow;
    // Cuts the row at each comma, and the erase runs after the field has been stored. For "a,b,c"
    // the loop yields a and b; the c has no comma after it and is added below.
    for (std::size_t at; (at = row.find(',')) != std::string::npos; row.erase(0, at + 1)) cols.push_back(row.substr(0, at));
    cols.push_back(row);
    ASSERT_EQ(cols.size(), 13u);
    // Columns 4, 5 and 6 hold 0, 5 and 10, the first missile of each block. Those are the ones
    // that need neither score nor gold, so the profile starts with missiles it may use.
    EXPECT_EQ(std::stoi(cols[4]), 0);
    EXPECT_EQ(std::stoi(cols[5]), 5);
    EXPECT_EQ(std::stoi(cols[6]), 10);
    EXPECT_GE(std::stoi(cols[7]), 50);
    EXPECT_GE(std::stoi(cols[8]), 10);
    EXPECT_GE(std::stoi(cols[9]), 12);
    EXPECT_GE(CommonDB::AvatarCount, 5);
    EXPECT_GE(CommonDB::DefaultInputMethod, 0);
    // Methods 0 to 3 match the four rows required of Inputs.
    EXPECT_LE(CommonDB::DefaultInputMethod, 3);
    EXPECT_NE(CommonDB::RandomClientName().find(' '), std::string::npos);
}

TEST_F(ShippedData, OperationsAndTheirFighters) {
    // Rows 0 and 1 are offline and the other three online; the position in this list is the
    // operation's UID.
    const bool online[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CommonDB::Operations[i].UID, i);
        EXPECT_EQ(CommonDB::Operations[i].isOnline, online[i]) << i;
        // MinFighterNo is a fighter number, not an index, so it is looked up first. A result of 0
        // or more means that such a fighter exists.
        EXPECT_GE(CommonDB::FighterNo2ID(CommonDB::Operations[i].MinFighterNo), 0) << i;
    }
}

TEST_F(ShippedData, DifficultyRowsFollowTheEnum) {
    // The order must be that of the Diff enum. The loop below reads this list up to Diff::Count,
    // so a new enum value needs its name added here at the same place.
    const char* names[] = {"OnlineTurIntvl",   "OnlineMslIntvl", "OnlineMsl4Intvl", "OnlineAAIntvl",   "NavyTurIntvl",
                           "NavyMslIntvl",     "NavyShpMedHP",   "NavyShpBigHP",    "OnlineEvadeIntvl", "MissionGold",
                           "AIDifficulty",     "MaxPrizeChance", "GoldPrizeChance", "PlayerMissileAlert",
                           "EndlessPatDur",    "EndlessChaseDur", "EndlessDiff",    "OnlinePatDur",    "OnlineChaseDur"};
    for (int i = 0; i < int(Diff::Count); ++i) {
        const DiffData& d = CommonDB::Diffs[i];
        EXPECT_EQ(d.Description, names[i]);
        EXPECT_GE(d.P, 0) << names[i];  // curves are evaluated at 0
        EXPECT_LE(d.ClampMin, d.ClampMax) << names[i];
        EXPECT_GT(d.Evaluate(0), 0) << names[i];
    }
    // These values are used as shares, so their upper limit may not exceed 1.
    for (Diff skill : {Diff::AIDifficulty, Diff::EndlessDiff, Diff::MaxPrizeChance, Diff::GoldPrizeChance})
        EXPECT_LE(CommonDB::DBDiff(skill).ClampMax, 1);
    // The two chances must also fit together: 0.6 and 0.5 would each pass the check above but add
    // up to 1.1.
    EXPECT_LE(CommonDB::DBDiff(Diff::MaxPrizeChance).ClampMax + CommonDB::DBDiff(Diff::GoldPrizeChance).ClampMax, 1);
}

TEST_F(ShippedData, LeaguesRiseFromZero) {
    const auto& l = CommonDB::Leagues;
    // Starting at 0 gives a new player with no trophies a league.
    EXPECT_EQ(l[0].MinTrophy, 0);
    for (std::size_t i = 0; i < l.size(); ++i) {
        // The category has to equal the row index, so rows cannot be reordered without renumbering
        // them.
        EXPECT_EQ(l[i].Category, int(i));
        if (i > 0) {
            EXPECT_GT(l[i].MinTrophy, l[i - 1].MinTrophy);
            EXPECT_GT(l[i].PrizeMoney, l[i - 1].PrizeMoney);
        }
    }
    EXPECT_GE(l.size(), 8u);  // league index 7 opens all six online scenes
}

TEST_F(ShippedData, MissionsRecommendWhatExists) {
    const int fighters = int(CommonDB::Fighters.size());
    // Minimum, recommended and table size form a chain, so both fighter ids are valid indexes. The
    // three weapon fields hold missile ids, not ranks, which is why each has the bounds of its own
    // block: 0-4, 5-9 and 10-14.
    auto check = [&](const MissionData& m, const char* what) {
        EXPECT_GE(m.MinFighterUID, 0) << what << m.UID;
        EXPECT_LE(m.MinFighterUID, m.RecFighterUID) << what << m.UID;
        EXPECT_LT(m.RecFighterUID, fighters) << what << m.UID;
        EXPECT_TRUE(m.RecTurret >= 0 && m.RecTurret <= 4) << what << m.UID;
        EXPECT_TRUE(m.RecMissile >= 5 && m.RecMissile <= 9) << what << m.UID;
        EXPECT_TRUE(m.RecMissile4 >= 10 && m.RecMissile4 <= 14) << what << m.UID;
        EXPECT_TRUE(m.SceneNo >= 1 && m.SceneNo <= 7) << what << m.UID;
        EXPECT_GT(m.Stars, 0) << what << m.UID;
    };
    for (const auto& m : CommonDB::CareerMissions) check(m, "career ");
    for (const auto& m : CommonDB::EndlessMissions) check(m, "endless ");
    // Row 0 is the tutorial: flown with the first fighter, in daylight.
    EXPECT_EQ(CommonDB::CareerMissions[0].MinFighterUID, 0);
    EXPECT_EQ(CommonDB::CareerMissions[0].Weather, WeatherCondition::Sunny);
    // The required fighter may stay the same from one mission to the next but never drops, while
    // the prize has to rise each time.
    for (std::size_t i = 1; i < CommonDB::CareerMissions.size(); ++i) {
        EXPECT_GE(CommonDB::CareerMissions[i].MinFighterUID, CommonDB::CareerMissions[i - 1].MinFighterUID) << i;
        EXPECT_GT(CommonDB::CareerMissions[i].Prize, CommonDB::CareerMissions[i - 1].Prize) << i;
    }
    EXPECT_EQ(CommonDB::EndlessMissions[0].Score, 0);
    for (std::size_t i = 1; i < CommonDB::EndlessMissions.size(); ++i) {
        EXPECT_GT(CommonDB::EndlessMissions[i].Score, CommonDB::EndlessMissions[i - 1].Score) << i;
        EXPECT_GT(CommonDB::EndlessMissions[i].Prize, CommonDB::EndlessMissions[i - 1].Prize) << i;
    }
}

TEST_F(ShippedData, WheelSectorsHoldTheirPrizeKinds) {
    // One below the first league, so a wheel for league 0 passes; after that each wheel must start
    // at a higher league than the one before.
    int previous = -1;
    for (const auto& w : CommonDB::SpinWheels) {
        EXPECT_GT(w.MinLeague, previous);
        previous = w.MinLeague;
        for (int k = 0; k < SpinWheelData::Sectors; ++k) {
            // Sectors 0, 3 and 6 pay gold, marked by kind -1. The others name a missile by its
            // index, and their reward is ammunition.
            bool gold = k == 0 || k == 3 || k == 6;
            if (gold) {
                EXPECT_EQ(w.WheelKind[k], -1) << k;
            } else {
                EXPECT_TRUE(w.WheelKind[k] >= 0 && w.WheelKind[k] < int(CommonDB::Missiles.size())) << k;
            }
            EXPECT_GT(w.WheelReward[k], 0) << k;
        }
        EXPECT_GT(w.WheelReward[0], w.WheelReward[3]) << "sector 0 is the big prize";
    }
}

TEST_F(ShippedData, NoAdNetworksInTheDesktopBuild) {
    for (int build : {CommonDB::ReleaseVersion, CommonDB::ReleaseVersion + 1}) {
        // The version is set before each load, so both the release build and a later one are
        // checked with a freshly loaded database.
        CommonDB::Game.Version = build;
        ASSERT_TRUE(CommonDB::LoadInfo(Shipped()));
        const ADConfigData& ad = CommonDB::ADConfig();
        EXPECT_TRUE(ad.ADSystems.empty());
        EXPECT_EQ(ad.DAPercent, 0);
        EXPECT_GE(ad.ADvAccountPercent.size(), 1u);
    }
    // The word "none" switches gift codes off: the redeem then refuses whatever is typed.
    EXPECT_EQ(CommonDB::GiftCode, "none");
    EXPECT_EQ(OurGameData::PromotionGame(), nullptr);
}

// A rough road through the economy: the first fighter can be bought within the
// first few missions, the last one only after tens of hours of play.
TEST_F(ShippedData, EconomyPacesTheFighters) {
    const auto& f = CommonDB::Fighters;
    const auto& career = CommonDB::CareerMissions;
    // Takes the start gold from the column after the first one that is exactly 0. In "x,0,500,7"
    // the text from 500 on is passed to stoi, which stops at the comma.
    int startGold = std::stoi(CommonDB::DefaultUserRow.substr(CommonDB::DefaultUserRow.find(",0,") + 3));
    int early = startGold + career[0].Prize + career[1].Prize + career[2].Prize;
    EXPECT_LE(f[2].UpgradeCost, early);
    EXPECT_GT(f[2].UpgradeCost, startGold);  // not bought before flying at all

    long long allFighters = 0;
    for (const auto& x : f) allFighters += x.UpgradeCost;
    long long careerPrizes = 0;
    for (const auto& m : career) careerPrizes += m.Prize;
    // The best hourly income: top endless map, top league, energy-limited runs.
    const auto& best = CommonDB::EndlessMissions.back();
    // A prize of 20 gives a factor of 1, and each further 250 adds 1, so 270 gives 2.
    float factor = (best.Prize - 20) * 0.004f + 1;
    float perRun = factor * 1500 * CommonDB::GoldPerScore * CommonDB::DBDiff(Diff::MissionGold).ClampMax;
    // Energy limits the number of runs: with 600 seconds per unit it would be 6 an hour.
    float runsPerHour = 3600.0f / CommonDB::EnergyRechargeDur;
    // Career prizes are counted once and in full, and just the rest of the fighters' cost has to
    // come from endless runs.
    float hoursAtBestIncome = float(allFighters - careerPrizes) / (perRun * runsPerHour);
    EXPECT_GE(hoursAtBestIncome, 10);
    EXPECT_LE(hoursAtBestIncome, 200);
    // Career gates stay within what the career itself pays for.
    long long needed = 0;
    // Fighters 0 and 1 cost nothing. The last mission asks for the highest fighter, since the
    // requirement never drops, so the sum covers every fighter the career can demand.
    for (int i = 2; i <= career.back().MinFighterUID; ++i) needed += f[i].UpgradeCost;
    EXPECT_LE(needed, careerPrizes);
}

}  // namespace
