/*
 * Turns rows of database text into typed records. Plain records are described by constexpr column
 * tables, which pair a cell index with a member and are handed to DBReadRecord; the DBReadCell
 * overloads extend that to weather and ad network names. Rows with repeated groups, a variable
 * length or split cells are walked by hand with DBRow, which checks the length before cells are
 * read. Fighter and missile figures are scaled after reading, with a multiplier the caller
 * supplies. Evaluate and PromotionGame work on data that has already been loaded.
 */
#include "database/DBRecords.h"

#include <algorithm>
#include <cmath>

#include "database/CommonDB.h"
#include "database/DBRow.h"

namespace {
// Position is the ADSystem value, in both directions, so the order must match the enum: "Deema" at
// index 3 is ADSystem::Deema = 3. A new network needs its name here and its enumerator at the same
// position.
constexpr const char* kADSystemNames[] = {"None",       "Tapsell",      "Tapligh",    "Deema",   "Rayka",
                                          "ConsentAds", "PlacementAds", "ChartBoost", "ADColony"};

// Copies each part into its own string, so the result does not depend on the text passed in.
std::vector<std::string> SplitToStrings(std::string_view text, char separator) {
    std::vector<std::string> out;
    for (auto part : DBSplit(text, separator)) out.emplace_back(part);
    return out;
}
}  // namespace

// The match is exact, including case: "rain" falls through to Sunny.
WeatherCondition WeatherFromName(std::string_view name) {
    if (name == "Rain") return WeatherCondition::Rain;
    if (name == "Night") return WeatherCondition::Night;
    return WeatherCondition::Sunny;
}

ADSystem ADSystemFromName(std::string_view name) {
    for (int i = 0; i < int(std::size(kADSystemNames)); ++i)
        if (name == kADSystemNames[i]) return static_cast<ADSystem>(i);
    return ADSystem::None;
}

// The range check keeps a value cast from an arbitrary integer from indexing past the table. The
// returned text is a literal, so callers must not free it.
const char* ADSystemName(ADSystem system) {
    int i = static_cast<int>(system);
    return i >= 0 && i < int(std::size(kADSystemNames)) ? kADSystemNames[i] : "None";
}

// Named values in a column.
static void DBReadCell(const DBRow& r, std::size_t i, DBCell, WeatherCondition& out) {
    // The cell mode is ignored here, so marking a weather column Raw in a table would change
    // nothing.
    out = WeatherFromName(r.Text(i));
}
static void DBReadCell(const DBRow& r, std::size_t i, DBCell cell, ADSystem& out) {
    // With Raw the untrimmed cell is compared, so a name with a space beside it matches no entry
    // and becomes None.
    out = ADSystemFromName(cell == DBCell::Raw ? r.Raw(i) : r.Text(i));
}

namespace {
// The columns of the records read whole by a table: (index in the row, member,
// how a text is taken). The row must reach the last column listed.
constexpr auto Raw = DBCell::Raw, Translated = DBCell::Translated, Whole = DBCell::Whole;

constexpr std::tuple kFighterColumns{
    DBColumn{0, &FighterData::UID},       DBColumn{1, &FighterData::Name, Translated},
    DBColumn{2, &FighterData::Speed},  // × FighterSpeedMltplyr
    DBColumn{3, &FighterData::Radar},  // × FighterSpeedMltplyr × 1000
    DBColumn{4, &FighterData::Health},    DBColumn{5, &FighterData::UpgradeCost},
    DBColumn{6, &FighterData::No},        DBColumn{7, &FighterData::RecoverPerSec},
    DBColumn{8, &FighterData::FirePower},
};

constexpr std::tuple kMissileColumns{
    DBColumn{0, &MissileData::UID},           DBColumn{1, &MissileData::Name, Translated},
    DBColumn{2, &MissileData::SprNo},         DBColumn{3, &MissileData::UnlockScore},
    DBColumn{4, &MissileData::UnlockPrice},   DBColumn{5, &MissileData::MinAmmo},
    DBColumn{6, &MissileData::AmmoCost},      DBColumn{7, &MissileData::Damage},
    DBColumn{8, &MissileData::Speed},  // × FighterSpeedMltplyr × 10
    DBColumn{9, &MissileData::ReloadDur},     DBColumn{10, &MissileData::Tracking},
    DBColumn{11, &MissileData::ScoreMltplyr},
};

constexpr std::tuple kGroundUnitColumns{
    DBColumn{0, &GroundUnitData::UID},
    DBColumn{1, &GroundUnitData::Name, Translated},
    DBColumn{2, &GroundUnitData::SprNo},
    DBColumn{3, &GroundUnitData::Skin},
};

// Description is not marked Translated, unlike Name, so it keeps the text of the row.
constexpr std::tuple kMissionColumns{
    DBColumn{0, &MissionData::UID},           DBColumn{1, &MissionData::Name, Translated},
    DBColumn{2, &MissionData::Score},         DBColumn{3, &MissionData::Cost},
    DBColumn{4, &MissionData::Prize},         DBColumn{5, &MissionData::Description},
    DBColumn{6, &MissionData::SceneNo},       DBColumn{7, &MissionData::Stars},
    DBColumn{8, &MissionData::MinFighterUID}, DBColumn{9, &MissionData::RecTurret},
    DBColumn{10, &MissionData::RecMissile},   DBColumn{11, &MissionData::RecMissile4},
    DBColumn{12, &MissionData::Weather},      DBColumn{13, &MissionData::RecFighterUID},
};

constexpr std::tuple kOperationColumns{
    DBColumn{0, &OperationData::UID},
    DBColumn{1, &OperationData::Name, Translated},
    DBColumn{2, &OperationData::Description, Translated},
    DBColumn{3, &OperationData::MinFighterNo},
    DBColumn{4, &OperationData::isOnline},
};

// Starts at column 1: column 0 is not stored but still takes up a cell, so a row needs five cells
// for these four members.
constexpr std::tuple kLeagueColumns{
    DBColumn{1, &LeagueData::Name, Translated},
    DBColumn{2, &LeagueData::Category},
    DBColumn{3, &LeagueData::MinTrophy},
    DBColumn{4, &LeagueData::PrizeMoney},
};

// Column 0 is skipped here too; the row must reach column 6.
constexpr std::tuple kDiffColumns{
    DBColumn{1, &DiffData::Description}, DBColumn{2, &DiffData::ClampMin}, DBColumn{3, &DiffData::ClampMax},
    DBColumn{4, &DiffData::A},           DBColumn{5, &DiffData::B},        DBColumn{6, &DiffData::P},
};

constexpr std::tuple kInputColumns{
    DBColumn{0, &InputData::Description, Raw}, DBColumn{1, &InputData::DeadZone}, DBColumn{2, &InputData::Sensitivity},
    DBColumn{3, &InputData::Smoothing},        DBColumn{4, &InputData::Gravity},  DBColumn{5, &InputData::FastRoll},
};

constexpr std::tuple kOurGameColumns{
    DBColumn{0, &OurGameData::Name, Translated}, DBColumn{1, &OurGameData::Bundle},
    DBColumn{2, &OurGameData::ImagePath},        DBColumn{3, &OurGameData::Prize},
    DBColumn{4, &OurGameData::CountryCodes},     DBColumn{5, &OurGameData::PageUrl},
};

constexpr std::tuple kExperimentColumns{
    DBColumn{0, &ExperimentData::Name},   DBColumn{1, &ExperimentData::Enabled},
    DBColumn{2, &ExperimentData::Value1}, DBColumn{3, &ExperimentData::Value2},
    DBColumn{4, &ExperimentData::Value3}, DBColumn{5, &ExperimentData::Description},
};

constexpr std::tuple kADSystemColumns{
    DBColumn{0, &ADSystemData::AdSystem, Raw},
    DBColumn{1, &ADSystemData::Key},
    DBColumn{2, &ADSystemData::RewardVideo},
    DBColumn{3, &ADSystemData::Skippable},
    DBColumn{4, &ADSystemData::Banner},
    DBColumn{5, &ADSystemData::Interstitial},
    DBColumn{6, &ADSystemData::SegmentedRewardVideo},
};

// Whole is for Price, a float member whose cell is written as an integer.
constexpr std::tuple kSpecialPackColumns{
    DBColumn{0, &SpecialPackData::UID},          DBColumn{1, &SpecialPackData::Description, Translated},
    DBColumn{2, &SpecialPackData::Price, Whole}, DBColumn{3, &SpecialPackData::SaleAmnt},
    DBColumn{4, &SpecialPackData::ImagePath},    DBColumn{5, &SpecialPackData::Fighter},
    DBColumn{6, &SpecialPackData::GoldAmnt},     DBColumn{7, &SpecialPackData::SpinCouponAmnt},
    DBColumn{8, &SpecialPackData::Ammo1ID},      DBColumn{9, &SpecialPackData::Ammo1Amnt},
    DBColumn{10, &SpecialPackData::Ammo2ID},     DBColumn{11, &SpecialPackData::Ammo2Amnt},
    DBColumn{12, &SpecialPackData::Ammo3ID},     DBColumn{13, &SpecialPackData::Ammo3Amnt},
    DBColumn{14, &SpecialPackData::CoopAmnt},    DBColumn{15, &SpecialPackData::FlareAmnt},
};
}  // namespace

FighterData FighterData::Read(std::string_view row, float speedMultiplier) {
    FighterData d = DBReadRecord<FighterData>(row, "FighterData", kFighterColumns);
    d.Speed = d.Speed * speedMultiplier;
    // Scales by the multiplier itself, not by the Speed just computed. With a multiplier of 1.5, a
    // Speed cell of 2 gives 3 and a Radar cell of 0.5 gives 750.
    d.Radar = d.Radar * speedMultiplier * 1000;
    return d;
}

MissileData MissileData::Read(std::string_view row, float speedMultiplier) {
    MissileData d = DBReadRecord<MissileData>(row, "MissileData", kMissileColumns);
    d.Speed = d.Speed * speedMultiplier * 10;
    return d;
}

GroundUnitData GroundUnitData::Read(std::string_view row) {
    return DBReadRecord<GroundUnitData>(row, "GroundUnitData", kGroundUnitColumns);
}

MissionData MissionData::Read(std::string_view row) {
    return DBReadRecord<MissionData>(row, "MissionData", kMissionColumns);
}

OperationData OperationData::Read(std::string_view row) {
    return DBReadRecord<OperationData>(row, "OperationData", kOperationColumns);
}

LeagueData LeagueData::Read(std::string_view row) {
    return DBReadRecord<LeagueData>(row, "LeagueData", kLeagueColumns);
}

float DiffData::Evaluate(float input) const {
    // With A = 1, B = 2, P = 2 and input 3 this is 1 + 2 × 9 = 19; a ClampMax of 10 then brings it
    // down to 10.
    float v = A + B * std::pow(input, P);
    // Written as a negation because comparisons with NaN are false: a plain v < ClampMin would let
    // NaN pass both tests and be returned.
    if (!(v >= ClampMin)) return ClampMin;
    if (v > ClampMax) return ClampMax;
    return v;
}

DiffData DiffData::Read(std::string_view row) { return DBReadRecord<DiffData>(row, "DiffData", kDiffColumns); }

InputData InputData::Read(std::string_view row) { return DBReadRecord<InputData>(row, "InputData", kInputColumns); }

SpinWheelData SpinWheelData::Read(std::string_view row) {
    DBRow r(row, "SpinWheelData");
    // One league cell plus a kind and reward pair per sector: 1 + 2 × 10 = 21 cells.
    r.Need(1 + 2 * Sectors);
    SpinWheelData d;
    d.MinLeague = r.Int(0);
    for (int k = 0; k < Sectors; ++k) {
        // Pairs are interleaved: sector 0 uses cells 1 and 2, sector 9 uses cells 19 and 20.
        d.WheelKind[k] = r.Int(1 + 2 * k);
        d.WheelReward[k] = r.Int(2 + 2 * k);
    }
    return d;
}

// The result points into CommonDB::OurGames, so it must not be kept after that list is changed or
// reloaded.
const OurGameData* OurGameData::PromotionGame() {
    if (CommonDB::OurGames.empty()) return nullptr;
    const OurGameData& first = CommonDB::OurGames.front();
    // "All" must be the whole cell, while a country code is searched for anywhere in it, so the
    // separator between codes plays no part.
    if (first.CountryCodes == "All" || first.CountryCodes.find(CommonDB::CountryCode) != std::string::npos)
        return &first;
    return nullptr;
}

OurGameData OurGameData::Read(std::string_view row) {
    return DBReadRecord<OurGameData>(row, "OurGameData", kOurGameColumns);
}

ExperimentData ExperimentData::Read(std::string_view row) {
    return DBReadRecord<ExperimentData>(row, "ExperimentData", kExperimentColumns);
}

DeepAnalytic DeepAnalytic::Read(std::string_view row) {
    DBRow r(row, "DeepAnalytic");
    r.Need(4);
    DeepAnalytic d;
    d.Name = "DA_" + r.Text(0);
    // Kept as text; IsEnabled accepts exactly "true".
    d.Enabled = r.Text(1);
    d.EventCriterias = SplitToStrings(r.Text(2), '&');
    d.ClientProperties = SplitToStrings(r.Text(3), ';');
    return d;
}

// The layout depends on two counts in the row. With n = 2 networks and m = 3 shares, names are in
// cells 1-2, fixed settings in 3-12, m in 13, shares in 14-16 and DAPercent in 17, 18 cells in
// all. A new fixed cell shifts every later offset and both length checks.
ADConfigData ADConfigData::Read(std::string_view row, int& spinWheelInterval) {
    DBRow r(row, "ADConfigData");
    r.Require(1);
    const int n = r.Int(0);
    // Must come before the cast to size_t: -1 would wrap, and adding 12 would ask for just 11
    // cells.
    if (n < 0) r.Fail("negative number of ad networks");
    // Reaches cell n + 11, which holds the second count; the full length is known only after that
    // is read.
    r.Require(std::size_t(n) + 12);
    ADConfigData d;
    // An unknown name is stored as None rather than dropped, so the list always has n entries.
    for (int i = 1; i <= n; ++i) d.ADSystems.push_back(ADSystemFromName(r.Text(i)));
    d.ExclusiveAd = r.Bool(n + 1);
    // Written to the caller at once, before the share count and the full length are checked.
    spinWheelInterval = r.Int(n + 2);
    d.ADSystemDelay = r.Float(n + 3);
    d.IntADSystem = ADSystemFromName(r.Text(n + 4));
    d.IntADHangarCount = r.Int(n + 5);
    d.CountryTier = r.Int(n + 6);
    d.IntADCareerCount = r.Int(n + 7);
    d.IntADSurvivalCount = r.Int(n + 8);
    d.IntADOnlineCount = r.Int(n + 9);
    d.MinRam = r.Int(n + 10);
    const int m = r.Int(n + 11);
    if (m < 0) r.Fail("negative number of account shares");
    // n + 13 cells without shares, plus one per share; a negative m is rejected first for the same
    // wrapping reason as n.
    r.Need(std::size_t(n) + 13 + std::size_t(m));
    for (int i = 0; i < m; ++i) d.ADvAccountPercent.push_back(r.Int(n + 12 + i));
    d.DAPercent = r.Int(n + 12 + m);
    return d;
}

ADSystemData ADSystemData::Read(std::string_view row) {
    return DBReadRecord<ADSystemData>(row, "ADSystemData", kADSystemColumns);
}

BuyGoldData BuyGoldData::Read(std::string_view row, int priceTier) {
    DBRow r(row, "BuyGoldData");
    r.Need(13);
    // A tier outside the range uses the nearest one: 5 becomes 2 and -1 becomes 0, so the offsets
    // below stay within the 13 cells.
    const int t = std::clamp(priceTier, 0, Tiers - 1);
    BuyGoldData d;
    d.Title = r.Translated(1);
    d.Description = r.Translated(2);
    // Each tier has three cells in a row, amount, price and initial price: tier 0 in 3-5, tier 1
    // in 6-8, tier 2 in 9-11. Cell 12 is shared by all tiers.
    d.CurrencyAmount = r.Int(3 + 3 * t);
    d.Price = r.Float(4 + 3 * t);
    d.InitPrice = r.Float(5 + 3 * t);
    d.ExtraAmount = r.Int(12);
    return d;
}

SpecialPackData SpecialPackData::Read(std::string_view row) {
    return DBReadRecord<SpecialPackData>(row, "SpecialPackData", kSpecialPackColumns);
}
