#include "database/DBRecords.h"

#include <algorithm>
#include <cmath>

#include "database/CommonDB.h"
#include "database/DBRow.h"

namespace {
constexpr const char* kADSystemNames[] = {"None",       "Tapsell",      "Tapligh",    "Deema",   "Rayka",
                                          "ConsentAds", "PlacementAds", "ChartBoost", "ADColony"};

std::vector<std::string> SplitToStrings(std::string_view text, char separator) {
    std::vector<std::string> out;
    for (auto part : DBSplit(text, separator)) out.emplace_back(part);
    return out;
}
}  // namespace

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

const char* ADSystemName(ADSystem system) {
    int i = static_cast<int>(system);
    return i >= 0 && i < int(std::size(kADSystemNames)) ? kADSystemNames[i] : "None";
}

FighterData FighterData::Read(std::string_view row, float speedMultiplier) {
    DBRow r(row, "FighterData");
    r.Need(9);
    FighterData d;
    d.UID = r.Int(0);
    d.Name = r.Translated(1);
    d.Speed = r.Float(2) * speedMultiplier;
    d.Radar = r.Float(3) * speedMultiplier * 1000;
    d.Health = r.Float(4);
    d.UpgradeCost = r.Int(5);
    d.No = r.Int(6);
    d.RecoverPerSec = r.Float(7);
    d.FirePower = r.Float(8);
    return d;
}

MissileData MissileData::Read(std::string_view row, float speedMultiplier) {
    DBRow r(row, "MissileData");
    r.Need(12);
    MissileData d;
    d.UID = r.Int(0);
    d.Name = r.Translated(1);
    d.SprNo = r.Int(2);
    d.UnlockScore = r.Int(3);
    d.UnlockPrice = r.Int(4);
    d.MinAmmo = r.Int(5);
    d.AmmoCost = r.Int(6);
    d.Damage = r.Float(7);
    d.Speed = r.Float(8) * speedMultiplier * 10;
    d.ReloadDur = r.Float(9);
    d.Tracking = r.Float(10);
    d.ScoreMltplyr = r.Float(11);
    return d;
}

GroundUnitData GroundUnitData::Read(std::string_view row) {
    DBRow r(row, "GroundUnitData");
    r.Need(4);
    return {r.Int(0), r.Translated(1), r.Int(2), r.Int(3)};
}

MissionData MissionData::Read(std::string_view row) {
    DBRow r(row, "MissionData");
    r.Need(14);
    MissionData d;
    d.UID = r.Int(0);
    d.Name = r.Translated(1);
    d.Score = r.Int(2);
    d.Cost = r.Int(3);
    d.Prize = r.Int(4);
    d.Description = r.Text(5);
    d.SceneNo = r.Int(6);
    d.Stars = r.Float(7);
    d.MinFighterUID = r.Int(8);
    d.RecTurret = r.Int(9);
    d.RecMissile = r.Int(10);
    d.RecMissile4 = r.Int(11);
    d.Weather = WeatherFromName(r.Text(12));
    d.RecFighterUID = r.Int(13);
    return d;
}

OperationData OperationData::Read(std::string_view row) {
    DBRow r(row, "OperationData");
    r.Need(5);
    return {r.Int(0), r.Translated(1), r.Translated(2), r.Int(3), r.Bool(4)};
}

LeagueData LeagueData::Read(std::string_view row) {
    DBRow r(row, "LeagueData");
    r.Need(5);
    return {r.Translated(1), r.Int(2), r.Int(3), r.Int(4)};
}

float DiffData::Evaluate(float input) const {
    float v = A + B * std::pow(input, P);
    if (!(v >= ClampMin)) return ClampMin;
    if (v > ClampMax) return ClampMax;
    return v;
}

DiffData DiffData::Read(std::string_view row) {
    DBRow r(row, "DiffData");
    r.Need(7);
    return {r.Text(1), r.Float(2), r.Float(3), r.Float(4), r.Float(5), r.Float(6)};
}

InputData InputData::Read(std::string_view row) {
    DBRow r(row, "InputData");
    r.Need(6);
    return {r.Raw(0), r.Float(1), r.Float(2), r.Float(3), r.Float(4), r.Float(5)};
}

SpinWheelData SpinWheelData::Read(std::string_view row) {
    DBRow r(row, "SpinWheelData");
    r.Need(1 + 2 * Sectors);
    SpinWheelData d;
    d.MinLeague = r.Int(0);
    for (int k = 0; k < Sectors; ++k) {
        d.WheelKind[k] = r.Int(1 + 2 * k);
        d.WheelReward[k] = r.Int(2 + 2 * k);
    }
    return d;
}

const OurGameData* OurGameData::PromotionGame() {
    if (CommonDB::OurGames.empty()) return nullptr;
    const OurGameData& first = CommonDB::OurGames.front();
    if (first.CountryCodes == "All" || first.CountryCodes.find(CommonDB::CountryCode) != std::string::npos)
        return &first;
    return nullptr;
}

OurGameData OurGameData::Read(std::string_view row) {
    DBRow r(row, "OurGameData");
    r.Need(6);
    return {r.Translated(0), r.Text(1), r.Text(2), r.Int(3), r.Text(4), r.Text(5)};
}

ExperimentData ExperimentData::Read(std::string_view row) {
    DBRow r(row, "ExperimentData");
    r.Need(6);
    return {r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5)};
}

DeepAnalytic DeepAnalytic::Read(std::string_view row) {
    DBRow r(row, "DeepAnalytic");
    r.Need(4);
    DeepAnalytic d;
    d.Name = "DA_" + r.Text(0);
    d.Enabled = r.Text(1);
    d.EventCriterias = SplitToStrings(r.Text(2), '&');
    d.ClientProperties = SplitToStrings(r.Text(3), ';');
    return d;
}

ADConfigData ADConfigData::Read(std::string_view row, int& spinWheelInterval) {
    DBRow r(row, "ADConfigData");
    r.Require(1);
    const int n = r.Int(0);
    if (n < 0) r.Fail("negative number of ad networks");
    r.Require(std::size_t(n) + 12);
    ADConfigData d;
    for (int i = 1; i <= n; ++i) d.ADSystems.push_back(ADSystemFromName(r.Text(i)));
    d.ExclusiveAd = r.Bool(n + 1);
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
    r.Need(std::size_t(n) + 13 + std::size_t(m));
    for (int i = 0; i < m; ++i) d.ADvAccountPercent.push_back(r.Int(n + 12 + i));
    d.DAPercent = r.Int(n + 12 + m);
    return d;
}

ADSystemData ADSystemData::Read(std::string_view row) {
    DBRow r(row, "ADSystemData");
    r.Need(7);
    ADSystemData d;
    d.AdSystem = ADSystemFromName(r.Raw(0));
    d.Key = r.Text(1);
    d.RewardVideo = r.Text(2);
    d.Skippable = r.Text(3);
    d.Banner = r.Text(4);
    d.Interstitial = r.Text(5);
    d.SegmentedRewardVideo = r.Text(6);
    return d;
}

BuyGoldData BuyGoldData::Read(std::string_view row, int priceTier) {
    DBRow r(row, "BuyGoldData");
    r.Need(13);
    const int t = std::clamp(priceTier, 0, Tiers - 1);
    BuyGoldData d;
    d.Title = r.Translated(1);
    d.Description = r.Translated(2);
    d.CurrencyAmount = r.Int(3 + 3 * t);
    d.Price = r.Float(4 + 3 * t);
    d.InitPrice = r.Float(5 + 3 * t);
    d.ExtraAmount = r.Int(12);
    return d;
}

SpecialPackData SpecialPackData::Read(std::string_view row) {
    DBRow r(row, "SpecialPackData");
    r.Need(16);
    SpecialPackData d;
    d.UID = r.Int(0);
    d.Description = r.Translated(1);
    d.Price = float(r.Int(2));
    d.SaleAmnt = r.Int(3);
    d.ImagePath = r.Text(4);
    d.Fighter = r.Int(5);
    d.GoldAmnt = r.Int(6);
    d.SpinCouponAmnt = r.Int(7);
    d.Ammo1ID = r.Int(8);
    d.Ammo1Amnt = r.Int(9);
    d.Ammo2ID = r.Int(10);
    d.Ammo2Amnt = r.Int(11);
    d.Ammo3ID = r.Int(12);
    d.Ammo3Amnt = r.Int(13);
    d.CoopAmnt = r.Int(14);
    d.FlareAmnt = r.Int(15);
    return d;
}
