#pragma once
// The game's static database: the tables and constants that balance and fill
// the game, and the small rule functions that turn profile values into levels,
// leagues, energy and rewards. A load (LoadInfo) parses a whole database text
// into a staging copy and replaces every table and loaded constant at once
// only when the text loaded completely, so a text that fails part-way leaves
// the previous database untouched.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/DBError.h"
#include "database/DBRecords.h"

// Every value a load replaces, as (type, name, value before any load).
#define COMMONDB_LOADED_FIELDS(X)                                             \
    /* "Game Info" */                                                          \
    X(std::string, GameName, "")                                               \
    X(std::string, BundleID, "")                                               \
    X(int, MinVersion, 0)                                                      \
    X(int, RecomandedVersion, 0)                                               \
    X(int, ReleaseVersion, 0)                                                  \
    /* "Game Constants" */                                                     \
    X(std::string, TelegramChannelID, "")                                      \
    X(std::string, TelegramSupportID, "")                                      \
    X(std::string, InstagramID, "")                                            \
    X(std::string, GiftCode, "none")                                           \
    X(int, GiftGold, 0)                                                        \
    X(std::string, GiftChannel, "")                                            \
    X(int, MaxInviteCount, 0)                                                  \
    X(int, InviteRedeemGold, 0)                                                \
    X(int, DailyRewardInterval, 0)                                             \
    X(float, RespawnDelay, 5)                                                  \
    X(int, RespawnCost, 200)                                                   \
    X(int, AvatarCount, 0)                                                     \
    X(float, GoldShopPossibility, 0)                                           \
    X(int, FightersCount, 0)                                                   \
    X(float, EvadeRecharge, 0)                                                 \
    X(int, EnergyRechargeDur, 0)                                               \
    X(int, FillEnergyCost, 0)                                                  \
    X(float, MaxFighterHealth, 0)                                              \
    X(float, MaxFighterSpeed, 0)                                               \
    X(float, MaxFighterRadar, 0)                                               \
    X(float, MaxFighterFirePower, 0)                                           \
    X(float, FighterSpeedMltplyr, 0)                                           \
    X(int, DefaultInputMethod, 0)                                              \
    X(int, GiftCodeSessions, 1000)                                             \
    /* tier sections, push notification, ad rows, default client, tips */     \
    X(int, ADCountryTier, 0)                                                   \
    X(int, IAPCountryTier, 0)                                                  \
    X(std::string, PushServiceId, "")                                          \
    X(std::vector<std::string>, PushServiceTags, {})                           \
    X(int, SpinWheelInterval, 0)                                               \
    X(std::string, DefaultUserRow, "")                                         \
    X(std::vector<std::string>, TipOfTheDays, {})                              \
    /* "DFC Params" */                                                         \
    X(float, LockDuration, 0.5f)                                               \
    X(float, LockAngleMin, 15)                                                 \
    X(float, LockAngleMax, 20)                                                 \
    X(float, DFCCheatPlaneDir, 0.3f)                                           \
    X(float, DFCCheatMisalignDir, 0.3f)                                        \
    X(float, DFCStartDuration, 2)                                              \
    X(float, DFCAngle, 10)                                                     \
    X(float, DFCMinDist, 6)                                                    \
    X(float, DFCControlOverride, 0.5f)                                         \
    /* "Misssion Params" */                                                    \
    X(float, GoldPerScore, 1)                                                  \
    X(float, GoldToMissilePerScore, 1)                                         \
    X(float, ScorePerDamage, 1)                                                \
    X(float, ScorePerKill, 1)                                                  \
    X(float, DifficultyMltplyr, 1)                                             \
    X(float, DifficultyPower, 1)                                               \
    X(float, DifficultyHealthMltplyr, 1)                                       \
    X(float, DifficultyMissileMltplyr, 1)                                      \
    X(float, OnlineScoreMltplyr, 1)                                            \
    X(int, MMScoreDown, 0)                                                     \
    X(int, MMScoreUp, 0)                                                       \
    /* tables */                                                               \
    X(std::vector<FighterData>, Fighters, {})                                  \
    X(std::vector<MissileData>, Missiles, {})                                  \
    X(std::vector<GroundUnitData>, GroundUnits, {})                            \
    X(std::vector<MissionData>, CareerMissions, {})                            \
    X(std::vector<MissionData>, EndlessMissions, {})                           \
    X(std::vector<OperationData>, Operations, {})                              \
    X(std::vector<LeagueData>, Leagues, {})                                    \
    X(std::vector<DiffData>, Diffs, {})                                        \
    X(std::vector<InputData>, Inputs, {})                                      \
    X(std::vector<SpinWheelData>, SpinWheels, {})                              \
    X(std::vector<OurGameData>, OurGames, {})                                  \
    X(std::vector<ExperimentData>, Experiments, {})                            \
    X(std::vector<DeepAnalytic>, DeepAnalytics, {})                            \
    X(std::vector<ADConfigData>, AdConfigs, {})                                \
    X(std::vector<ADSystemData>, AdSystemKeys, {})                             \
    X(std::vector<BuyGoldData>, BuyGoldItems, {})                              \
    X(std::vector<BuyGoldData>, SpinCouponItems, {})                           \
    X(std::vector<SpecialPackData>, SpecialPackItems, {})                      \
    /* which sections a load read, with their row counts, in reading order */ \
    X(std::vector<SectionCount>, SectionRowCounts, {})

struct SectionCount {
    std::string Name;
    int Rows = 0;
};

// One whole database, as loaded. CommonDB's static members refer into the live one.
struct CommonDBState {
#define COMMONDB_STATE_FIELD(T, N, D) T N = D;
    COMMONDB_LOADED_FIELDS(COMMONDB_STATE_FIELD)
#undef COMMONDB_STATE_FIELD
};

// A section of a database text: its content lines joined with line feeds and
// trimmed, title line included (Data), and the lines after the title (Rows).
struct SectionData {
    std::string Data;
    std::vector<std::string> Rows;
};

struct WheelPrize {
    int Kind = -1;  // -1 gold, else a missile id
    int Reward = 0;
};

// What the loader needs of the game manager, which fills it at start-up.
struct CommonDBGameHooks {
    int Version;                            // the build's version (SKYLANCE_BUILD_VERSION)
    std::function<void()> ShowForceUpgrade; // the forced-upgrade start message
    // Debug mode DefaultDebug and test ad units; a load never switches them off.
    std::function<void()> SwitchDebugOn;
    // The profile's check of the "Default Client" row; false rejects the text.
    std::function<bool(const std::string& row, std::string* error)> ValidateDefaultClient;
    // The device's analytics percent (0…99), which picks the ad-key section.
    std::function<int()> DAPercent;
};

// The profile values the rule functions read: GameManager.Client and its clock.
struct CommonDBProfileHooks {
    std::function<int64_t()> CurrentTimeRough;
    std::function<int()> Score;
    std::function<int()> EnergyTime;
    std::function<bool(int missileId)> MissileUnlocked;
    std::function<int(int slot)> MissileSlot;  // slot 0…2: missile_slot_1…3
};

class CommonDB {
public:
#define COMMONDB_REF_FIELD(T, N, D) static T& N;
    COMMONDB_LOADED_FIELDS(COMMONDB_REF_FIELD)
#undef COMMONDB_REF_FIELD

    // Not loaded: the device's country (empty), and fixed values.
    static std::string CountryCode;
    static constexpr int64_t BeginingOfTime = 0;  // 1970-01-01 00:00:00, seconds
    static constexpr float MaxSpeedMltplyr = 2;
    static constexpr float MinSpeedMltplyr = 0.5f;
    static constexpr float WorldScale = 0.04f;

    // Profile limits the loader enforces (the profile's item arrays).
    static constexpr int MaxEndlessMissions = 15;
    static constexpr int MaxCareerMissions = 85;
    static constexpr int MaxFighters = 60;
    static constexpr int MaxMissiles = 100;

    static CommonDBGameHooks Game;
    static CommonDBProfileHooks Profile;

    // --- loading
    // Parses a whole database text. False, after the forced-upgrade message and
    // with every table unchanged, when the build is older than its MinVersion;
    // true when loaded. Throws DBError for any text it cannot load, and then
    // also leaves every table unchanged.
    static bool LoadInfo(std::string_view strDatabaseInfo);
    enum class LoadOutcome { Loaded, ForceUpgrade, Failed };
    // LoadInfo that reports an error through `error` instead of throwing.
    static LoadOutcome TryLoadInfo(std::string_view text, std::string* error = nullptr);
    // Throws DBError("Section: " + name + " Not Founded!") when missing.
    static SectionData DBFindSection(std::string_view strDatabase, std::string_view sectionName);
    // Back to the values before any load (tests, tools).
    static void Reset();
    static const CommonDBState& Live();

    // The built-in database text of the build (empty when the asset is missing).
    static std::string CommonDBInfo();
    // Paths after the persistent data folder.
    static std::string LocalPath() { return "/commondb.dat"; }
    static std::string LocalDicPath(std::string_view langCode) { return "/Dic" + std::string(langCode) + ".txt"; }
    static std::string LocalCareerPath() { return "/Career.txt"; }

    // --- rules
    static int XPtoLevel(int xp);
    static int LevelToXP(int lvl);
    static float LevelPercent(int xp);  // 0 for no experience
    static int GoldToXP(int gold);
    // -1 below the first league. Readers of a league's row treat it as league 0.
    static int TrophyToLeague(int trophy);
    static float LeaguePercent(int trophy);
    static int DailyReward(int leagueNo, int rewardDay);
    static int EnergyCapacity(int xp);
    static int EnergyCurrentAmount();
    static int EnergyAmountAt(int64_t now, int64_t energyTime);
    static WheelPrize WheelInfo(int sec, int xp);
    static bool MissileCondition(int missileID);
    static bool MissileCondition(int missileID, int trophies, bool unlocked);
    static int MissileNoInSlot(int missileID, int slotNo);
    static int MissileIDInSlot(int slotNo);
    static int FighterNo2ID(int fighterNo);
    static std::string RandomClientName();
    static float WorldScaleSpeed(float ingameSpeed);
    static float WorldScaleDistant(float ingameDist);
    static int LayerMaskToLayer(int layerMask);
    static const DiffData& DBDiff(Diff diff);
    static const ADConfigData& ADConfig();
    // The first row of `rows` for `tier`, else the first row (a default when empty).
    static const ADConfigData& ChooseADConfig(const std::vector<ADConfigData>& rows, int tier);
    // The league row for an index from TrophyToLeague, -1 read as 0.
    static const LeagueData& LeagueAt(int leagueNo);

private:
    static void Commit(CommonDBState&& staged);
};
