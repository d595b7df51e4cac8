/*
 * Exercises the loader that turns the database text into the CommonDB tables. Nearly all tests
 * start from the shipped text, change one detail of it with Replaced or WithBody, load the result
 * and check the outcome, the exact error, the tables or the log. The tables and the hooks in
 * CommonDB::Game are static, so a test sets its version, country or hooks before it calls LoadInfo
 * or TryLoadInfo. Two tables of named cases cover the grammar of the text and the rules a row must
 * meet. The remaining tests cover version gates, the all-or-nothing commit, and values derived
 * from other sections.
 */
#include <algorithm>
#include <functional>

#include "database/DBFixture.h"
#include "profile/GameClient.h"

namespace {
using Outcome = CommonDB::LoadOutcome;

// This has to match the row in the shipped text character for character, because the cases below
// use it as the search text of a replacement.
const char* kFighterRow2 = "2,Swift,105,1.6,120,1000,1,0.7,5";
const char* kLeagueTitle = "Row,Name,Category,MinTrophy,PrizeMoney\n";

// One edit of the shipped text and what the load must then do. Each of error, check and logged may
// be null, and the test skips that comparison. A failed load is matched on its full message, so
// rewording an error in the loader means changing the case as well.
struct EdgeCase {
    const char* name;
    std::function<std::string(const std::string&)> edit;
    Outcome outcome;
    const char* error;   // exact message of a failed load
    std::function<void()> check;  // what a successful load holds
    const char* logged;  // a line the load must log
};

// Named cases print as their names, so test lists stay readable.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// Takes its database setup from DBTest and its case from the parameter, so each named case runs as
// a test of its own.
class LoadInfoEdgeCases : public DBTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(LoadInfoEdgeCases, LoadsOrFailsAsTheGrammarSays) {
    const EdgeCase& c = GetParam();
    std::string error;
    // The outcome is asserted before anything else and prints the loader's error. A case that
    // fails unexpectedly then shows its reason, and check never looks at tables that a failed load
    // did not fill.
    Outcome got = CommonDB::TryLoadInfo(c.edit(Shipped()), &error);
    ASSERT_EQ(got, c.outcome) << error;
    if (c.error) {
        EXPECT_EQ(error, c.error);
    }
    if (c.check) c.check();
    if (c.logged) {
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
}

// Replaces the Difficulty table with identical curves numbered from 0, so that the number of rows
// is the one thing that varies: 18 rows are refused as a mismatch and 20 are accepted.
std::string DifficultyWith(const std::string& text, int rows) {
    std::string body = "Row,Description,ClampMin,ClampMax,A,B,P\n";
    for (int i = 0; i < rows; ++i) body += std::to_string(i) + ",curve,0,10,1,0,1\n";
    return WithBody(text, "Difficulty", body);
}

// A header counts only as a whole line, so one trailing space or carriage return makes the section
// missing. Blank lines between rows are skipped, but a line of spaces is a row with one empty
// column. That is why it fails as row 1 of Leagues, which needs 5 columns. A table may hold just
// its title line and is then empty, while a section read as a single row must have one.
INSTANTIATE_TEST_SUITE_P(
    Grammar, LoadInfoEdgeCases,
    ::testing::Values(
        EdgeCase{"Shipped", [](const std::string& t) { return t; }, Outcome::Loaded, nullptr,
                 [] { EXPECT_EQ(CommonDB::Fighters.size(), 15u); }, nullptr},
        EdgeCase{"HeaderWithTrailingSpace",
                 [](const std::string& t) { return Replaced(t, "#Fighters\n", "#Fighters \n"); }, Outcome::Failed,
                 "Section: Fighters Not Founded!", nullptr, nullptr},
        EdgeCase{"HeaderWithCarriageReturn",
                 [](const std::string& t) { return Replaced(t, "#Fighters\n", "#Fighters\r\n"); }, Outcome::Failed,
                 "Section: Fighters Not Founded!", nullptr, nullptr},
        EdgeCase{"HashLineInsideSectionDropsTheRowsAfterIt",
                 [](const std::string& t) {
                     // Any line that starts with # ends the section, even one meant as a note, so
                     // the tips from this point on are lost without an error and 8 remain. In the
                     // next case the same rule cuts Fighters off before row 5. Rows 0 to 4 are
                     // left, and 5 is below the 13 required.
                     return Replaced(t, "Energy refills", "# a note\nEnergy refills");
                 },
                 Outcome::Loaded, nullptr, [] { EXPECT_EQ(CommonDB::TipOfTheDays.size(), 8u); }, nullptr},
        EdgeCase{"HashLineInsideFightersLosesRequiredRows",
                 [](const std::string& t) { return Replaced(t, "5,Goshawk", "#5,Goshawk"); }, Outcome::Failed,
                 "Fighters: 5 rows, at least 13 needed", nullptr, nullptr},
        EdgeCase{"SingleRowSectionWithOnlyItsTitle",
                 [](const std::string& t) { return WithBody(t, "DFC Params", "LockDuration,etc\n"); },
                 Outcome::Failed, "DFC Params: no data row after the title line", nullptr, nullptr},
        EdgeCase{"TableWithOnlyItsTitleIsEmpty",
                 [](const std::string& t) { return WithBody(t, "Gold", "Row,Title\n"); }, Outcome::Loaded,
                 nullptr, [] { EXPECT_TRUE(CommonDB::BuyGoldItems.empty()); }, nullptr},
        EdgeCase{"BlankLinesBetweenRowsAreSkipped",
                 [](const std::string& t) { return Replaced(t, kFighterRow2, std::string("\n\n") + kFighterRow2); },
                 Outcome::Loaded, nullptr, [] { EXPECT_EQ(CommonDB::Fighters[2].Name, "Swift"); }, nullptr},
        EdgeCase{"LineOfSpacesIsAnEmptyRow",
                 [](const std::string& t) { return Replaced(t, "1,Wingman,", "   \n1,Wingman,"); },
                 Outcome::Failed, "Leagues row 1: LeagueData: 1 columns where 5 are needed", nullptr, nullptr},
        EdgeCase{"Difficulty18Rows", [](const std::string& t) { return DifficultyWith(t, 18); }, Outcome::Failed,
                 "Difficulty data mismatch", nullptr, nullptr},
        EdgeCase{"Difficulty20Rows", [](const std::string& t) { return DifficultyWith(t, 20); }, Outcome::Loaded,
                 nullptr, [] { EXPECT_EQ(CommonDB::Diffs.size(), 20u); }, nullptr},
        EdgeCase{"FighterRowWithATenthColumn",
                 [](const std::string& t) { return Replaced(t, kFighterRow2, std::string(kFighterRow2) + ",77"); },
                 Outcome::Loaded, nullptr, [] { EXPECT_FLOAT_EQ(CommonDB::Fighters[2].FirePower, 5); },
                 "FighterData: Newer Version on Server"},
        EdgeCase{"GameInfoWithAnExtraColumn",
                 [](const std::string& t) {
                     // Extra columns at the end of a row are ignored and logged, not refused, so a
                     // build can still read a database that has gained columns since.
                     return Replaced(t, "org.skylance.game,1,100,100,False,False",
                                              "org.skylance.game,1,100,100,False,False,new");
                 },
                 Outcome::Loaded, nullptr, nullptr, "LoadGameInfo: Newer Version on Server"},
        EdgeCase{"NumberThatDoesNotParse",
                 [](const std::string& t) { return Replaced(t, "2,Swift,105,", "2,Swift,fast,"); },
                 Outcome::Failed, "Fighters row 2: FighterData: column 2 'fast' is not a number", nullptr, nullptr},
        EdgeCase{"BooleanThatDoesNotParse",
                 [](const std::string& t) { return Replaced(t, "ten kills,1,True", "ten kills,1,yes"); },
                 Outcome::Failed, "Operations row 2: OperationData: column 4 'yes' is not True or False", nullptr,
                 nullptr},
        EdgeCase{"BooleansInAnyLetterCase",
                 [](const std::string& t) { return Replaced(t, "ten kills,1,True", "ten kills,1,tRUE"); },
                 Outcome::Loaded, nullptr, [] { EXPECT_TRUE(CommonDB::Operations[2].isOnline); }, nullptr},
        EdgeCase{"FirstOccurrenceOfASectionWins",
                 [](const std::string& t) {
                     // The appended section has two valid rows. A size of 10 therefore shows that
                     // the first section was used and that the second neither replaced it nor
                     // added to it.
                     return t + "\n#Leagues\n" + kLeagueTitle + "0,Other,0,0,1\n1,Other,1,10,1\n";
                 },
                 Outcome::Loaded, nullptr, [] { EXPECT_EQ(CommonDB::Leagues.size(), 10u); }, nullptr},
        EdgeCase{"SectionsInAnyOrder",
                 [](const std::string& t) {
                     // The body is copied before the section is cut out, since it can no longer be
                     // found afterwards. The old place gets an unrelated header, which leaves one
                     // Fighters section in the text, now behind all the others.
                     std::string body = Body(t, "Fighters");
                     std::string moved = Replaced(t, "#Fighters\n" + body, "#Unused\n");
                     return moved + "\n#Fighters\n" + body;
                 },
                 Outcome::Loaded, nullptr, [] { EXPECT_EQ(CommonDB::Fighters.size(), 15u); }, nullptr},
        EdgeCase{"WeatherWithAnUnknownNameIsSunny",
                 [](const std::string& t) { return Replaced(t, "Stop the bombers before dawn,2,1.25,2,1,6,10,Night",
                                                                     "Stop the bombers before dawn,2,1.25,2,1,6,10,Fog"); },
                 Outcome::Loaded, nullptr,
                 [] {
                     // Mission 5 is the edited row, whose weather name is unknown. Mission 9 still
                     // says Night and proves that known names go on being recognised, so Sunny is
                     // a fallback and not the answer for all rows.
                     EXPECT_EQ(CommonDB::CareerMissions[5].Weather, WeatherCondition::Sunny);
                     EXPECT_EQ(CommonDB::CareerMissions[9].Weather, WeatherCondition::Night);
                 },
                 nullptr}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// --- version gates and debug switches

std::string WithGameInfo(const std::string& row) {
    // Swaps in a single Game Info row. After the name and the bundle id it holds the minimum,
    // recommended and release versions, then the two debug flags, in the order of the title line.
    return WithBody(ShippedText(), "Game Info",
                    "GameName,BundleID,Min,Rec,Release,DebugAfterRelease,DebugAlways\n" + row + "\n");
}

// Counts how often a load asks for the forced upgrade and for debug mode, in place of acting on
// either.
class LoadInfoVersions : public DBTest {
protected:
    // The base setup runs first, so the counting hooks are installed last and are the ones the
    // load calls.
    void SetUp() override {
        DBTest::SetUp();
        CommonDB::Game.ShowForceUpgrade = [this] { ++forced_; };
        CommonDB::Game.SwitchDebugOn = [this] { ++debug_; };
    }
    int forced_ = 0;
    int debug_ = 0;
};

TEST_F(LoadInfoVersions, BuildOlderThanMinVersionShowsTheForcedUpgradeAndChangesNothing) {
    ASSERT_TRUE(CommonDB::LoadInfo(Shipped()));
    const std::string before = CommonDB::Fighters[2].Name;
    CommonDB::Game.Version = 10;
    // Version 10 is below the minimum 11. The text also renames fighter 2 and the game, so any
    // part of it that reached the tables would show in the checks below, which expect the values
    // of the first load.
    std::string text = Replaced(WithGameInfo("Other,x,11,11,11,False,False"), "2,Swift,", "2,Changed,");
    EXPECT_FALSE(CommonDB::LoadInfo(text));
    EXPECT_EQ(forced_, 1);
    EXPECT_EQ(CommonDB::Fighters[2].Name, before);
    EXPECT_EQ(CommonDB::GameName, "Skylance");
    EXPECT_EQ(CommonDB::MinVersion, 1);
    EXPECT_TRUE(Logged("Game Versions : MyVer=10, MinVer=11, RecVer=11"));
}

TEST_F(LoadInfoVersions, OlderThanRecommendedStillLoads) {
    CommonDB::Game.Version = 10;
    // The minimum equals the build, 10, and that is enough: only a version below it blocks the
    // load. The recommended version 11 is merely stored.
    EXPECT_TRUE(CommonDB::LoadInfo(WithGameInfo("Skylance,x,10,11,10,False,False")));
    EXPECT_EQ(forced_, 0);
    EXPECT_EQ(CommonDB::RecomandedVersion, 11);
    EXPECT_LT(CommonDB::Game.Version, CommonDB::RecomandedVersion);  // the game manager offers the upgrade
}

// One Game Info row, the build that reads it, whether debug must come on, and the ad section the
// load must have read.
struct DebugCase {
    const char* row;
    int build;
    bool debug;
    const char* adSection;
};

void PrintTo(const DebugCase& c, std::ostream* os) { *os << "build " << c.build; }

class LoadInfoDebug : public LoadInfoVersions, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(LoadInfoDebug, DebugAndAdConfigFollowTheReleaseVersion) {
    const DebugCase& c = GetParam();
    CommonDB::Game.Version = c.build;
    ASSERT_TRUE(CommonDB::LoadInfo(WithGameInfo(c.row)));
    EXPECT_EQ(debug_, c.debug ? 1 : 0);
    bool read = false;
    // The row counts carry the names of the sections that were read, so finding the name there
    // shows which of the two ad sections the loader chose.
    for (const auto& s : CommonDB::SectionRowCounts) read = read || s.Name == c.adSection;
    EXPECT_TRUE(read) << c.adSection;
}

// Release is 20 in all rows. Build 21 is past it and reads the "B4 Release" section, whatever the
// flags say, while builds 20 and 5 read the plain one. The first flag turns debug on only past the
// release version, so 21 gets it and 20 does not. The second flag turns it on for any build, as
// with 5.
INSTANTIATE_TEST_SUITE_P(Switches, LoadInfoDebug,
                         ::testing::Values(DebugCase{"S,x,1,1,20,True,False", 21, true, "AD Config B4 Release"},
                                           DebugCase{"S,x,1,1,20,True,False", 20, false, "AD Config"},
                                           DebugCase{"S,x,1,1,20,False,False", 21, false, "AD Config B4 Release"},
                                           DebugCase{"S,x,1,1,20,False,True", 5, true, "AD Config"}));

TEST_F(LoadInfoVersions, AFailedTextDoesNotSwitchDebugOn) {
    // The row asks for debug in every build, and the misspelled header then makes the load fail. A
    // count of 0 shows that the switch waits until the whole text has been accepted.
    std::string text = Replaced(WithGameInfo("S,x,1,1,1,False,True"), "#Ground Units\n", "#Ground Unitz\n");
    EXPECT_EQ(CommonDB::TryLoadInfo(text), Outcome::Failed);
    EXPECT_EQ(debug_, 0);
}

// --- rejects: texts the game could not run on, so the next copy is used

struct RejectCase {
    const char* name;
    std::function<std::string(const std::string&)> edit;
    const char* error;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class LoadInfoRejects : public DBTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(LoadInfoRejects, FailWithAClearMessage) {
    // Connects the loader to the profile's own check of the default row. The loader puts the
    // section name in front of the validator's message, which is why "Default Client" appears
    // twice in the expected errors.
    CommonDB::Game.ValidateDefaultClient = [](const std::string& row, std::string* error) {
        return GameClient::ValidateDefaultUserRow(row, error);
    };
    std::string error;
    EXPECT_EQ(CommonDB::TryLoadInfo(GetParam().edit(Shipped()), &error), Outcome::Failed);
    EXPECT_EQ(error, GetParam().error);
    // Nothing was loaded earlier in the test, so an empty table means that the refused text left
    // no rows behind.
    EXPECT_TRUE(CommonDB::Fighters.empty());
}

// Builds a section of equal rows whose first column is their own index. That keeps the rule on
// UIDs satisfied, so the load can fail only on the count. rowAfterUID must begin with its comma.
std::string ManyRows(const std::string& text, const char* section, const std::string& rowAfterUID, int count) {
    std::string body = "title\n";
    for (int i = 0; i < count; ++i) body += std::to_string(i) + rowAfterUID + "\n";
    return WithBody(text, section, body);
}

// The count cases sit right at the limits: 16 endless missions for 15 places, 86 career missions
// for 85, 61 fighters for 60, 101 missiles for 100, and 12 fighters where 13 are needed. The
// league case sets the MinTrophy of league 1 to 0, equal to that of league 0, since the values
// must rise strictly. The other cases put a zero in one column at a time, so each message names
// that column and, for tables, the row.
INSTANTIATE_TEST_SUITE_P(
    Rules, LoadInfoRejects,
    ::testing::Values(
        RejectCase{"DefaultClientTheProfileCannotRead",
                   [](const std::string& t) { return Replaced(t, "Pilot,0,500,0,0,5,10,600", "Pilot,0,lots,0,0,5,10,600"); },
                   "Default Client: Default Client column 2 is not an integer: 'lots'"},
        RejectCase{"DefaultClientTooShort",
                   [](const std::string& t) { return Replaced(t, "Pilot,0,500,0,0,5,10,600,20,16,15,2,3", "Pilot,0,500"); },
                   "Default Client: Default Client needs 13 columns, found 3"},
        RejectCase{"MoreEndlessMissionsThanTheProfileHolds",
                   [](const std::string& t) { return ManyRows(t, "Endless Missions", ",E,0,0,20,d,1,1,0,0,5,10,Sunny,0", 16); },
                   "Endless Missions: 16 rows, more than the profile holds (15)"},
        RejectCase{"MoreCareerMissionsThanTheProfileHolds",
                   [](const std::string& t) { return ManyRows(t, "Career Missions", ",C,0,0,20,d,1,1,0,0,5,10,Sunny,0", 86); },
                   "Career Missions: 86 rows, more than the profile holds (85)"},
        RejectCase{"MoreFightersThanTheProfileHolds",
                   [](const std::string& t) { return ManyRows(t, "Fighters", ",F,100,1.5,100,0,0,0.5,0", 61); },
                   "Fighters: 61 rows, more than the profile holds (60)"},
        RejectCase{"MoreMissilesThanTheProfileHolds",
                   [](const std::string& t) { return ManyRows(t, "Missiles", ",M,1,0,0,5,40,45,30,3,20,0.5", 101); },
                   "Missiles: 101 rows, more than the profile holds (100)"},
        RejectCase{"FewerFightersThanTheTutorialFlies",
                   [](const std::string& t) { return ManyRows(t, "Fighters", ",F,100,1.5,100,0,0,0.5,0", 12); },
                   "Fighters: 12 rows, at least 13 needed"},
        RejectCase{"ZeroEnergyRechargeDur",
                   [](const std::string& t) { return Replaced(t, ",0.125,600,300,", ",0.125,0,300,"); },
                   "Game Constants: EnergyRechargeDur must be above 0"},
        RejectCase{"ZeroFightersCount", [](const std::string& t) { return Replaced(t, ",0,15,0.125,", ",0,0,0.125,"); },
                   "Game Constants: FightersCount must be above 0"},
        RejectCase{"ZeroRespawnDelay", [](const std::string& t) { return Replaced(t, ",86400,5,200,", ",86400,0,200,"); },
                   "Game Constants: RespawnDelay must be above 0"},
        RejectCase{"ZeroLeagueGap", [](const std::string& t) { return Replaced(t, "1,Wingman,1,500,", "1,Wingman,1,0,"); },
                   "Leagues row 1: MinTrophy must rise above the previous league's"},
        RejectCase{"ZeroAmmoCost",
                   [](const std::string& t) {
                       // In this row 5 is MinAmmo and the 60 after it is AmmoCost. This case
                       // clears the 60, the next one the 5.
                       return Replaced(t, "6,Viper Missile,7,1200,3500,5,60,", "6,Viper Missile,7,1200,3500,5,0,");
                   },
                   "Missiles row 6: AmmoCost must be above 0"},
        RejectCase{"ZeroMinAmmo",
                   [](const std::string& t) {
                       return Replaced(t, "6,Viper Missile,7,1200,3500,5,", "6,Viper Missile,7,1200,3500,0,");
                   },
                   "Missiles row 6: MinAmmo must be above 0"},
        RejectCase{"ZeroReloadDur", [](const std::string& t) { return Replaced(t, "60,60,33,2.8,", "60,60,33,0,"); },
                   "Missiles row 6: ReloadDur must be above 0"},
        RejectCase{"ZeroFighterSpeed", [](const std::string& t) { return Replaced(t, "2,Swift,105,", "2,Swift,0,"); },
                   "Fighters row 2: Speed must be above 0"},
        RejectCase{"ZeroFighterRadar",
                   [](const std::string& t) { return Replaced(t, "2,Swift,105,1.6,", "2,Swift,105,0,"); },
                   "Fighters row 2: Radar must be above 0"},
        RejectCase{"UIDThatIsNotItsRow", [](const std::string& t) { return Replaced(t, "2,Swift,", "7,Swift,"); },
                   "Fighters row 2: UID 7 differs from its row number"},
        RejectCase{"AdConfigWithoutAccountShares",
                   [](const std::string& t) {
                       // The number after 1024 says how many account shares follow. "1,100" is one
                       // share of 100, and a count of 0 leaves none, so no ad account could be
                       // chosen.
                       return Replaced(t, "0,False,14400,3,None,0,0,0,0,0,1024,1,100,0",
                                       "0,False,14400,3,None,0,0,0,0,0,1024,0,0");
                   },
                   "AD Config: needs a row with at least one account share"},
        RejectCase{"InfiniteNumber", [](const std::string& t) { return Replaced(t, "2,Swift,105,", "2,Swift,inf,"); },
                   "Fighters row 2: FighterData: column 2 'inf' is not a number"},
        RejectCase{"MissingSection",
                   [](const std::string& t) { return Replaced(t, "#Ground Units\n", "#GroundUnits\n"); },
                   "Section: Ground Units Not Founded!"}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// --- staging: a text that fails part-way leaves the previous database whole

TEST_F(DBTest, AFailingLoadLeavesThePreviousTablesIntact) {
    ASSERT_TRUE(CommonDB::LoadInfo(Shipped()));
    // This is a copy, not a reference, so it still holds the first load's values after the second
    // attempt.
    const CommonDBState before = CommonDB::Live();
    // Everything up to the last section differs, then the last one is missing.
    std::string text = Replaced(Shipped(), "Skylance,org.skylance.game", "Other,org.other");
    text = Replaced(text, "2,Swift,105,", "2,Changed,999,");
    text = Replaced(text, "0,Cadet,0,0,100", "0,Cadet,0,0,777");
    // Ground Units is read last, so the changed name, speed and prize have already been parsed
    // when the error comes. They must have gone to a staging state and been discarded with it.
    text = Replaced(text, "#Ground Units\n", "#Ground Unitz\n");
    std::string error;
    EXPECT_EQ(CommonDB::TryLoadInfo(text, &error), Outcome::Failed);
    EXPECT_EQ(error, "Section: Ground Units Not Founded!");
    EXPECT_EQ(CommonDB::GameName, "Skylance");
    EXPECT_EQ(CommonDB::Fighters[2].Name, "Swift");
    EXPECT_FLOAT_EQ(CommonDB::Fighters[2].Speed, before.Fighters[2].Speed);
    EXPECT_EQ(CommonDB::Leagues[0].PrizeMoney, 100);
    EXPECT_EQ(CommonDB::SectionRowCounts.size(), before.SectionRowCounts.size());
    EXPECT_EQ(CommonDB::GroundUnits.size(), before.GroundUnits.size());
}

TEST_F(DBTest, EachLoadReplacesEverythingWithNothingMerged) {
    std::string first = Replaced(Shipped(), "0,Cadet,0,0,100", "0,Cadet,0,0,777");
    // The shipped text has no experiment rows and the usual prize of 100. After the second load a
    // leftover exp_a or 777 would mean that old tables were merged and not replaced.
    first = WithBody(first, "Experiments", "t\nexp_a,true,1,2,3,first\n");
    ASSERT_TRUE(CommonDB::LoadInfo(first));
    ASSERT_EQ(CommonDB::Experiments.size(), 1u);
    ASSERT_TRUE(CommonDB::LoadInfo(Shipped()));
    EXPECT_TRUE(CommonDB::Experiments.empty());
    EXPECT_EQ(CommonDB::Leagues[0].PrizeMoney, 100);
}

// --- sections, tiers, ad keys and translated fields

TEST_F(DBTest, FindSectionFollowsTheGrammar) {
    // One text for all the rules: lines before the first header, another section, padded lines, a
    // blank line, a carriage return, and a second Wanted section that must be ignored.
    const std::string text =
        "preamble\n#Other\nx\n#Wanted\n  title  \n  row one  \n\nrow two\r\n#Next\nignored\n#Wanted\nsecond\nrow\n";
    SectionData d = CommonDB::DBFindSection(text, "Wanted");
    // Data drops blank lines and is trimmed at its two ends only, so the spaces around "row one"
    // stay. Rows leaves out the title line and trims each row separately, which also removes the
    // carriage return.
    EXPECT_EQ(d.Data, "title  \n  row one  \nrow two");
    EXPECT_EQ(d.Rows, (std::vector<std::string>{"row one", "row two"}));
    EXPECT_TRUE(Logged("Loading Section: Wanted"));
    // A header at the very end of the text, without a line break, is still found and gives no
    // rows.
    EXPECT_TRUE(CommonDB::DBFindSection("#Empty", "Empty").Rows.empty());
    EXPECT_TRUE(CommonDB::DBFindSection("#Empty\ntitle only\n#B", "Empty").Rows.empty());
    try {
        CommonDB::DBFindSection(text, "Missing");
        ADD_FAILURE() << "no error";
    } catch (const DBError& e) {
        EXPECT_STREQ(e.what(), "Section: Missing Not Founded!");
    }
    // A header must be the whole line.
    EXPECT_THROW(CommonDB::DBFindSection("# Wanted\nt\nr\n", "Wanted"), DBError);
    EXPECT_THROW(CommonDB::DBFindSection(" #Wanted\nt\nr\n", "Wanted"), DBError);
}

TEST_F(DBTest, TiersPickTheFirstRowNamingTheCountry) {
    CommonDB::CountryCode = "IR";
    // The tier is the index of the row that lists the country: IR stands in the second row, so the
    // IAP tier is 1. The ad table lists only DE, so the ad tier falls back to 0.
    std::string text = WithBody(Shipped(), "IAP Country Tier", "codes\nUS GB\nIR TR\n");
    text = WithBody(text, "AD Country Tier", "codes\nDE\n");
    ASSERT_TRUE(CommonDB::LoadInfo(text));
    EXPECT_EQ(CommonDB::IAPCountryTier, 1);
    EXPECT_EQ(CommonDB::ADCountryTier, 0);
    EXPECT_TRUE(Logged("IAP Tier Founded : 1"));
    EXPECT_TRUE(Logged("AD Tier Not Founded; Default Tier is Used : IR"));
}

TEST_F(DBTest, OffersKeepThePriceTierOfTheCountry) {
    // The row carries three price groups, starting at 100, 200 and 300, followed by the extra
    // amount 9, which belongs to all tiers.
    std::string text = WithBody(Shipped(), "Gold", "t\n0,Pouch,Some gold,100,1.5,2,200,2.5,3,300,3.5,4,9\n");
    for (int tier = 0; tier < 4; ++tier) {
        // Placing as many XX rows ahead of IR as the tier number puts IR at exactly that index.
        std::string tiers = "codes\n";
        for (int i = 0; i < tier; ++i) tiers += "XX\n";
        tiers += "IR\n";
        CommonDB::CountryCode = "IR";
        ASSERT_TRUE(CommonDB::LoadInfo(WithBody(text, "IAP Country Tier", tiers)));
        int used = std::min(tier, 2);  // a tier without price columns uses the last one
        // Tier 1 gives 200 at 2.5. Tier 3 has no group of its own and gives 300 at 3.5, the same
        // as tier 2.
        EXPECT_EQ(CommonDB::BuyGoldItems[0].CurrencyAmount, 100 * (used + 1));
        EXPECT_FLOAT_EQ(CommonDB::BuyGoldItems[0].Price, 1.5f + float(used));
        EXPECT_EQ(CommonDB::BuyGoldItems[0].ExtraAmount, 9);
    }
}

TEST_F(DBTest, AdKeySectionFollowsTheDevicePercent) {
    // Now two shares follow the count, 40 and 90. A device percent below 40 belongs to the first
    // account, and 40 itself already belongs to the second.
    std::string text = Replaced(Shipped(), "1024,1,100,0", "1024,2,40,90,0");
    text = WithBody(text, "AD System Keys 2", "t\nConsentAds ,k2,r,s,b,i,sr\nPlacementAds,k,r,s,b,i,sr\n");
    // 39 and 40 lie on either side of the first share. The order matters too: the checks after the
    // loop read the keys loaded for 40, as the first account has no rows here.
    for (int percent : {39, 40}) {
        // The percent is captured by value because the hook stays installed after this pass of the
        // loop has ended.
        CommonDB::Game.DAPercent = [percent] { return percent; };
        ASSERT_TRUE(CommonDB::LoadInfo(text));
        EXPECT_EQ(CommonDB::ADConfig().ADvAccountPercent, (std::vector<int>{40, 90}));
        EXPECT_EQ(CommonDB::AdSystemKeys.size(), percent < 40 ? 0u : 2u);
        EXPECT_TRUE(Logged(percent < 40 ? "Ad System Account is : AD System Keys 1"
                                        : "Ad System Account is : AD System Keys 2"));
    }
    // The network name is not trimmed: a trailing space names no network.
    EXPECT_EQ(CommonDB::AdSystemKeys[0].AdSystem, ADSystem::None);
    EXPECT_EQ(CommonDB::AdSystemKeys[1].AdSystem, ADSystem::PlacementAds);
    EXPECT_EQ(CommonDB::AdSystemKeys[1].Key, "k");
}

TEST_F(DBTest, TranslatedFieldsUseTheDatabaseTexts) {
    // Texts are looked up by the field's own content. The first one holds a backslash and the
    // letter n as two characters, which must come out as a real line break.
    GameDic::DBTexts = {{"Swift", "Swift\\nMk II"}, {"Cadet", ""}, {"Skylance", "Sky"}};
    ASSERT_TRUE(CommonDB::LoadInfo(Shipped()));
    EXPECT_EQ(CommonDB::Fighters[2].Name, "Swift\nMk II");
    EXPECT_EQ(CommonDB::Leagues[0].Name, "Cadet");  // an empty text keeps the field
    EXPECT_EQ(CommonDB::GameName, "Sky");
    EXPECT_EQ(CommonDB::CareerMissions[1].Description, "Patrol the border and meet the squadron");
}

TEST_F(DBTest, SpeedsAreScaledByTheMultiplierOfTheSameText) {
    // The edit raises the speed multiplier from 1 to 2. Fighter speed becomes 100 * 2 = 200 and
    // radar 3 * 2 * 1000 = 6000. The maxima 160 and 3.2 in the same row scale alike, to 320 and
    // 6400. The constants must therefore be known before fighters and missiles are converted.
    std::string text = Replaced(Shipped(), ",450,160,3.2,100,1,3,5", ",450,160,3.2,100,2,3,5");
    text = Replaced(text, "2,Swift,105,1.6,", "2,Swift,100,3,");
    ASSERT_TRUE(CommonDB::LoadInfo(text));
    EXPECT_FLOAT_EQ(CommonDB::Fighters[2].Speed, 200);
    EXPECT_FLOAT_EQ(CommonDB::Fighters[2].Radar, 6000);
    EXPECT_FLOAT_EQ(CommonDB::Missiles[5].Speed, 30 * 2 * 10);
    EXPECT_FLOAT_EQ(CommonDB::MaxFighterSpeed, 320);
    EXPECT_FLOAT_EQ(CommonDB::MaxFighterRadar, 6400);
}

TEST_F(DBTest, PushTagsAreSplitAndTrimmed) {
    // The first comma parts the service id from the tags. The tags are split at semicolons and
    // trimmed, and the empty one between the two semicolons is dropped.
    ASSERT_TRUE(CommonDB::LoadInfo(WithBody(Shipped(), "Push Notification", "id,tags\napp-1, league ; level;;gold \n")));
    EXPECT_EQ(CommonDB::PushServiceId, "app-1");
    EXPECT_EQ(CommonDB::PushServiceTags, (std::vector<std::string>{"league", "level", "gold"}));
}

}  // namespace
