#pragma once
// The records of the game database, one per row of a section, with their
// fields in the column order of the row. Each Read parses one row (throwing
// DBError when it cannot) and logs "<Type>: Newer Version on Server" for a row
// longer than the record, so that newer data still loads on an older build.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/WeatherCondition.h"

enum class ADSystem {
    None = 0,
    Tapsell = 1,
    Tapligh = 2,
    Deema = 3,
    Rayka = 4,
    ConsentAds = 5,
    PlacementAds = 6,
    ChartBoost = 7,
    ADColony = 8,
};

// Rows of "Difficulty", in this order.
enum class Diff {
    OnlineTurIntvl = 0,
    OnlineMslIntvl,
    OnlineMsl4Intvl,
    OnlineAAIntvl,
    NavyTurIntvl,
    NavyMslIntvl,
    NavyShpMedHP,
    NavyShpBigHP,
    OnlineEvadeIntvl,
    MissionGold,
    AIDifficulty,
    MaxPrizeChance,
    GoldPrizeChance,
    PlayerMissileAlert,
    EndlessPatDur,
    EndlessChaseDur,
    EndlessDiff,
    OnlinePatDur,
    OnlineChaseDur,
    Count  // 19
};

WeatherCondition WeatherFromName(std::string_view name);  // unknown: Sunny
ADSystem ADSystemFromName(std::string_view name);         // unknown: None
const char* ADSystemName(ADSystem system);

struct FighterData {
    int UID = 0;
    std::string Name;
    float Speed = 0;   // column × FighterSpeedMltplyr
    float Radar = 0;   // column × FighterSpeedMltplyr × 1000
    float Health = 0;
    int UpgradeCost = 0;
    int No = 0;
    float RecoverPerSec = 0;
    float FirePower = 0;
    static FighterData Read(std::string_view row, float speedMultiplier);
};

struct MissileData {
    int UID = 0;
    std::string Name;
    int SprNo = 0;
    int UnlockScore = 0;
    int UnlockPrice = 0;
    int MinAmmo = 0;
    int AmmoCost = 0;
    float Damage = 0;
    float Speed = 0;  // column × FighterSpeedMltplyr × 10
    float ReloadDur = 0;
    float Tracking = 0;
    float ScoreMltplyr = 0;
    static MissileData Read(std::string_view row, float speedMultiplier);
};

struct GroundUnitData {
    int UID = 0;
    std::string Name;
    int SprNo = 0;
    int Skin = 0;
    static GroundUnitData Read(std::string_view row);
};

struct MissionData {
    int UID = 0;
    std::string Name;
    int Score = 0;
    int Cost = 0;
    int Prize = 0;
    std::string Description;  // not translated
    int SceneNo = 0;
    float Stars = 0;
    int MinFighterUID = 0;
    int RecTurret = 0;
    int RecMissile = 0;
    int RecMissile4 = 0;
    WeatherCondition Weather = WeatherCondition::Sunny;
    int RecFighterUID = 0;
    static MissionData Read(std::string_view row);
};

struct OperationData {
    int UID = 0;
    std::string Name;
    std::string Description;
    int MinFighterNo = 0;
    bool isOnline = false;
    static OperationData Read(std::string_view row);
};

struct LeagueData {
    std::string Name;
    int Category = 0;
    int MinTrophy = 0;
    int PrizeMoney = 0;
    static LeagueData Read(std::string_view row);
};

struct DiffData {
    std::string Description;
    float ClampMin = 0;
    float ClampMax = 0;
    float A = 0;
    float B = 0;
    float P = 0;
    // A + B × input^P, limited to [ClampMin, ClampMax]; a result that is not a
    // number (a negative input with a fractional power) gives ClampMin.
    float Evaluate(float input) const;
    static DiffData Read(std::string_view row);
};

struct InputData {
    std::string Description;  // not trimmed
    float DeadZone = 0;
    float Sensitivity = 0;
    float Smoothing = 0;
    float Gravity = 0;
    float FastRoll = 0;
    static InputData Read(std::string_view row);
};

struct SpinWheelData {
    static constexpr int Sectors = 10;
    int MinLeague = 0;  // compared with the player's level
    std::array<int, Sectors> WheelKind{};
    std::array<int, Sectors> WheelReward{};
    static SpinWheelData Read(std::string_view row);
};

struct OurGameData {
    std::string Name;
    std::string Bundle;
    std::string ImagePath;
    int Prize = 0;
    std::string CountryCodes;
    std::string PageUrl;
    // The game to promote: the first row when it is for "All" or for the
    // device's country; none (nullptr) otherwise. Only row 0 is ever promoted.
    static const OurGameData* PromotionGame();
    static OurGameData Read(std::string_view row);
};

struct ExperimentData {
    std::string Name, Enabled, Value1, Value2, Value3, Description;
    static ExperimentData Read(std::string_view row);
};

struct DeepAnalytic {
    std::string Name;  // "DA_" + column 0
    std::string Enabled;
    std::vector<std::string> EventCriterias;    // column 2 split at "&"
    std::vector<std::string> ClientProperties;  // column 3 split at ";"
    bool IsEnabled() const { return Enabled == "true"; }
    static DeepAnalytic Read(std::string_view row);
};

struct ADConfigData {
    std::vector<ADSystem> ADSystems;
    bool ExclusiveAd = false;
    float ADSystemDelay = 3;
    ADSystem IntADSystem = ADSystem::None;
    int IntADHangarCount = 0;
    int CountryTier = 0;
    int IntADCareerCount = 0;
    int IntADSurvivalCount = 0;
    int IntADOnlineCount = 0;
    int MinRam = 0;
    std::vector<int> ADvAccountPercent;
    int DAPercent = 0;
    // The row also carries the game-wide SpinWheelInterval, returned through
    // `spinWheelInterval` (the last row read sets it).
    static ADConfigData Read(std::string_view row, int& spinWheelInterval);
};

struct ADSystemData {
    ADSystem AdSystem = ADSystem::None;  // by name, not trimmed
    std::string Key, RewardVideo, Skippable, Banner, Interstitial, SegmentedRewardVideo;
    static ADSystemData Read(std::string_view row);
};

struct BuyGoldData {
    std::string Title;
    std::string Description;
    int CurrencyAmount = 0;  // of the price tier IAPCountryTier
    float Price = 0;
    float InitPrice = 0;
    int ExtraAmount = 0;
    static constexpr int Tiers = 3;
    static BuyGoldData Read(std::string_view row, int priceTier);
};

struct SpecialPackData {
    int UID = 0;
    std::string Description;
    float Price = 0;  // written as an integer
    int SaleAmnt = 0;
    std::string ImagePath;
    int Fighter = 0;
    int GoldAmnt = 0;
    int SpinCouponAmnt = 0;
    int Ammo1ID = 0, Ammo1Amnt = 0, Ammo2ID = 0, Ammo2Amnt = 0, Ammo3ID = 0, Ammo3Amnt = 0;
    int CoopAmnt = 0;
    int FlareAmnt = 0;
    static SpecialPackData Read(std::string_view row);
};
