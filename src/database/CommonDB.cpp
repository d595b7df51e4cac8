/*
 * Keeps the live database and answers rule questions from it. The public tables are references
 * into one file-local state object, which Commit and Reset overwrite in place, so callers see a
 * new database without rebinding anything. Rules that take plain values do the arithmetic;
 * EnergyCurrentAmount and the one-argument MissileCondition fetch the player's values through the
 * Profile hooks and count a missing hook as 0 or false.
 */
#include "database/CommonDB.h"

#include <algorithm>
#include <cmath>

#include "database/DBRow.h"
#include "database/GameDic.h"
#include "database/StaticClass.h"
#include "engine/base/Assets.h"

namespace {
CommonDBState live;
}

#define COMMONDB_REF_DEF(T, N, D) T& CommonDB::N = live.N;
COMMONDB_LOADED_FIELDS(COMMONDB_REF_DEF)
#undef COMMONDB_REF_DEF

std::string CommonDB::CountryCode;
CommonDBGameHooks CommonDB::Game{SKYLANCE_BUILD_VERSION, {}, {}, {}, {}};
CommonDBProfileHooks CommonDB::Profile;

const CommonDBState& CommonDB::Live() { return live; }
void CommonDB::Reset() { live = CommonDBState{}; }

// Swaps a staged database in; the references above keep pointing at `live`.
void CommonDB::Commit(CommonDBState&& staged) { live = std::move(staged); }

std::string CommonDB::CommonDBInfo() {
    std::string text;
    if (!engine::ReadAssetText("commondb.dat", text)) return {};
    return text;
}

// Level 3 starts at 25 * 3 * 2 = 150 experience; levels 0 and 1 both start at 0.
int CommonDB::LevelToXP(int lvl) {
    float v = 25.0f * float(lvl);
    v = v * float(lvl - 1);
    return int(v);
}

int CommonDB::XPtoLevel(int xp) {
    if (xp <= 0) return 0;
    // Solves LevelToXP for the level: 0.5 + sqrt(100 * xp + 625) / 50. For 100 experience the root
    // is about 103.1, which gives 2.56 and so level 2.
    float t = float(xp) * 100.0f + 625.0f;
    // The factor is 0.02 in single precision, so an experience exactly at a
    // level's start still reads as the level below.
    return int(std::sqrt(double(t)) * double(0.02f) + 0.5);
}

float CommonDB::LevelPercent(int xp) {
    int level = XPtoLevel(xp);
    int low = LevelToXP(level), high = LevelToXP(level + 1);
    if (high <= low) return 0;  // level 0 has both bounds at 0
    return float(xp - low) / float(high - low);
}

// Rounds up, so 1 gold already gives 1 and 101 gold gives 6.
int CommonDB::GoldToXP(int gold) { return int(std::ceil(float(gold) * 0.05f)); }

int CommonDB::TrophyToLeague(int trophy) {
    if (trophy < 0) return 0;
    // Needs MinTrophy in rising order, which the loader enforces. With starts at 0, 100 and 300,
    // 150 trophies stop at index 2 and give league 1.
    for (std::size_t i = 0; i < Leagues.size(); ++i)
        if (Leagues[i].MinTrophy > trophy) return int(i) - 1;
    return int(Leagues.size()) - 1;
}

const LeagueData& CommonDB::LeagueAt(int leagueNo) {
    static const LeagueData none;
    if (Leagues.empty()) return none;
    return Leagues[std::clamp(leagueNo, 0, int(Leagues.size()) - 1)];
}

float CommonDB::LeaguePercent(int trophy) {
    if (Leagues.size() < 2) return 0;
    // The top league has no next bound, so it is measured against the last pair; with starts at 0,
    // 100 and 300, 350 trophies give 250 / 200 = 1.25.
    int i = std::clamp(TrophyToLeague(trophy), 0, int(Leagues.size()) - 2);
    int low = Leagues[i].MinTrophy, high = Leagues[i + 1].MinTrophy;
    if (high <= low) return 0;
    return float(trophy - low) / float(high - low);
}

int CommonDB::DailyReward(int leagueNo, int rewardDay) {
    float gold = (float(rewardDay) * 0.5f + 1.0f) * float(LeagueAt(leagueNo).PrizeMoney);
    return int(std::nearbyint(gold));  // halves to the even neighbour
}

int CommonDB::EnergyCapacity(int) { return 8; }

int CommonDB::EnergyAmountAt(int64_t now, int64_t energyTime) {
    const int capacity = EnergyCapacity(0);
    if (EnergyRechargeDur <= 0) return capacity;  // no database yet
    // 1500 seconds at 600 per point make 2.5, cut to 2.
    float points = float(now - energyTime) / float(EnergyRechargeDur);
    return int(std::min(points, float(capacity)));
}

int CommonDB::EnergyCurrentAmount() {
    int64_t now = Profile.CurrentTimeRough ? Profile.CurrentTimeRough() : 0;
    int64_t energyTime = Profile.EnergyTime ? Profile.EnergyTime() : 0;
    return EnergyAmountAt(now, energyTime);
}

WheelPrize CommonDB::WheelInfo(int sec, int xp) {
    if (SpinWheels.empty() || sec < 0 || sec >= SpinWheelData::Sectors) return {};
    int level = XPtoLevel(xp);
    const SpinWheelData* row = &SpinWheels.back();
    for (const auto& w : SpinWheels) {
        // MinLeague works as an upper bound on the experience level here: with rows at 5 and 10,
        // level 7 takes the second. Higher levels keep the last row.
        if (w.MinLeague >= level) {
            row = &w;
            break;
        }
    }
    return {row->WheelKind[sec], row->WheelReward[sec]};
}

bool CommonDB::MissileCondition(int missileID, int trophies, bool unlocked) {
    if (missileID < 0 || missileID >= int(Missiles.size())) return true;
    // True means the missile is still locked; either enough trophies or an unlock opens it. Ids
    // outside the table count as locked.
    return trophies < Missiles[missileID].UnlockScore && !unlocked;
}

bool CommonDB::MissileCondition(int missileID) {
    int trophies = Profile.Score ? Profile.Score() : 0;
    bool unlocked = Profile.MissileUnlocked && Profile.MissileUnlocked(missileID);
    return MissileCondition(missileID, trophies, unlocked);
}

int CommonDB::MissileNoInSlot(int missileID, int slotNo) { return std::clamp(missileID - 5 * slotNo, 0, 14); }

int CommonDB::MissileIDInSlot(int slotNo) {
    if (slotNo < 0 || slotNo > 2 || !Profile.MissileSlot) return 0;
    return Profile.MissileSlot(slotNo);
}

int CommonDB::FighterNo2ID(int fighterNo) {
    for (const auto& f : Fighters)
        if (f.No == fighterNo) return f.UID;
    return -1;
}

std::string CommonDB::RandomClientName() {
    std::string_view row = DefaultUserRow;
    std::string stem(DBTrim(row.substr(0, row.find(','))));
    // The name is stored and sent, so it stays in logical order; the top bar
    // puts it into display order when it shows it.
    return GameDic::dbLogical(stem) + " " + std::to_string(StaticClass::RandomInt(1000, 9999));
}

float CommonDB::WorldScaleSpeed(float ingameSpeed) {
    // The divisor is above 0 only after a load, as CheckRules demands a positive
    // FighterSpeedMltplyr. With a multiplier of 1, speed 100 gives 720.
    return WorldScale * ingameSpeed * 3600 / (FighterSpeedMltplyr * MaxSpeedMltplyr * 10);
}

float CommonDB::WorldScaleDistant(float ingameDist) {
    return WorldScale * ingameDist / (FighterSpeedMltplyr * MaxSpeedMltplyr * 10);
}

int CommonDB::LayerMaskToLayer(int layerMask) {
    int layer = -1;
    // Finds the highest set bit: 256 gives 8, while 0 or a negative mask gives -1.
    for (int m = layerMask; m > 0; m /= 2) ++layer;
    return layer;
}

const DiffData& CommonDB::DBDiff(Diff diff) {
    static const DiffData none;
    std::size_t i = static_cast<std::size_t>(diff);
    return i < Diffs.size() ? Diffs[i] : none;
}

const ADConfigData& CommonDB::ChooseADConfig(const std::vector<ADConfigData>& rows, int tier) {
    static const ADConfigData none;
    if (rows.empty()) return none;
    for (const auto& c : rows)
        if (c.CountryTier == tier) return c;
    return rows.front();
}

const ADConfigData& CommonDB::ADConfig() { return ChooseADConfig(AdConfigs, ADCountryTier); }
