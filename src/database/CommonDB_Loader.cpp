// CommonDB's methods on one subject, kept apart from CommonDB.cpp:
// The database text loader: finds sections by the text's grammar and reads
// them, in a fixed order, into a staging copy that replaces the live database
// only when the whole text has loaded and passed the checks the game relies on.
#include <string>

#include "database/CommonDB.h"
#include "database/DBRow.h"
#include "database/GameDic.h"
#include "services/TarvikDebug.h"

namespace {
const char* const kDifficultyMismatch = "Difficulty data mismatch";

// Gives the Read functions their sections by name. Each request scans the text from its start, so
// the order of sections in the text does not matter, only the order of the calls. The text and the
// staging copy are held by view and reference and must outlive the loader.
class Loader {
public:
    Loader(std::string_view text, CommonDBState& staged) : text_(text), s_(staged) {}

    SectionData Section(const char* name) {
        SectionData d = CommonDB::DBFindSection(text_, name);
        s_.SectionRowCounts.push_back({name, int(d.Rows.size())});
        return d;
    }

    // The row of a single-row section.
    std::string FirstRow(const char* name) {
        SectionData d = Section(name);
        if (d.Rows.empty()) throw DBError(std::string(name) + ": no data row after the title line");
        return std::move(d.Rows.front());
    }

    // One record per row, in row order; an error names the section and row.
    template <class T, class Read>
    std::vector<T> Table(const char* name, Read read) {
        SectionData d = Section(name);
        std::vector<T> out;
        out.reserve(d.Rows.size());
        for (std::size_t i = 0; i < d.Rows.size(); ++i) {
            // The reader knows only its own row, so the section and a row number counted from 0
            // are added here, as in "Fighters row 3: ...". Exceptions of other types pass through
            // unchanged.
            try {
                out.push_back(read(d.Rows[i]));
            } catch (const DBError& e) {
                throw DBError(std::string(name) + " row " + std::to_string(i) + ": " + e.what());
            }
        }
        return out;
    }

    // Index of the first tier row that contains the device's country code.
    int Tier(const char* name, const char* logName) {
        SectionData d = Section(name);
        const std::string& code = CommonDB::CountryCode;
        for (std::size_t i = 0; i < d.Rows.size(); ++i) {
            // The search covers the row's whole text, not one column: a code found in rows 1 and 3
            // gives tier 1. Tier 0 is also the answer when no row matches.
            if (d.Rows[i].find(code) != std::string::npos) {
                TarvikDebug::Log(std::string(logName) + " Tier Founded : " + std::to_string(i));
                return int(i);
            }
        }
        TarvikDebug::Log(std::string(logName) + " Tier Not Founded; Default Tier is Used : " + code);
        return 0;
    }

private:
    std::string_view text_;
    CommonDBState& s_;
};

// Returns whether the text asks for debug mode on this build.
bool ReadGameInfo(Loader& l, CommonDBState& s) {
    std::string row = l.FirstRow("Game Info");
    DBRow r(row, "LoadGameInfo");
    r.Need(7);
    s.GameName = r.Translated(0);
    s.BundleID = r.Text(1);
    s.MinVersion = r.Int(2);
    s.RecomandedVersion = r.Int(3);
    s.ReleaseVersion = r.Int(4);
    bool debugAfterRelease = r.Bool(5);
    bool debugAlways = r.Bool(6);
    // The after-release flag counts only on a build newer than the released one: with
    // ReleaseVersion 50, version 51 turns debug on and version 50 does not.
    return debugAlways || (debugAfterRelease && s.ReleaseVersion < CommonDB::Game.Version);
}

// The single-row sections read whole by a table: (index in the row, value).
using S = CommonDBState;
// The number is the column's place in the row, so a column added in the middle of the section
// shifts each entry after it. Speed and radar arrive here unscaled.
constexpr std::tuple kGameConstantColumns{
    DBColumn{0, &S::TelegramChannelID},
    DBColumn{1, &S::TelegramSupportID},
    DBColumn{2, &S::InstagramID},
    DBColumn{3, &S::GiftCode},
    DBColumn{4, &S::GiftGold},
    DBColumn{5, &S::GiftChannel},
    DBColumn{6, &S::MaxInviteCount},
    DBColumn{7, &S::InviteRedeemGold},
    DBColumn{8, &S::DailyRewardInterval},
    DBColumn{9, &S::RespawnDelay},
    DBColumn{10, &S::RespawnCost},
    DBColumn{11, &S::AvatarCount},
    DBColumn{12, &S::GoldShopPossibility},
    DBColumn{13, &S::FightersCount},
    DBColumn{14, &S::EvadeRecharge},
    DBColumn{15, &S::EnergyRechargeDur},
    DBColumn{16, &S::FillEnergyCost},
    DBColumn{17, &S::MaxFighterHealth},
    DBColumn{18, &S::MaxFighterSpeed},  // × FighterSpeedMltplyr
    DBColumn{19, &S::MaxFighterRadar},  // × FighterSpeedMltplyr × 1000
    DBColumn{20, &S::MaxFighterFirePower},
    DBColumn{21, &S::FighterSpeedMltplyr},
    DBColumn{22, &S::DefaultInputMethod},
    DBColumn{23, &S::GiftCodeSessions},
};

constexpr std::tuple kMissionParamColumns{
    DBColumn{0, &S::GoldPerScore},
    DBColumn{1, &S::GoldToMissilePerScore},
    DBColumn{2, &S::ScorePerDamage},
    DBColumn{3, &S::ScorePerKill},
    DBColumn{4, &S::DifficultyMltplyr},
    DBColumn{5, &S::DifficultyPower},
    DBColumn{6, &S::DifficultyHealthMltplyr},
    DBColumn{7, &S::DifficultyMissileMltplyr},
    DBColumn{8, &S::OnlineScoreMltplyr},
    DBColumn{9, &S::MMScoreDown},
    DBColumn{10, &S::MMScoreUp},
};

constexpr std::tuple kDFCParamColumns{
    DBColumn{0, &S::LockDuration},     DBColumn{1, &S::LockAngleMin},        DBColumn{2, &S::LockAngleMax},
    DBColumn{3, &S::DFCCheatPlaneDir}, DBColumn{4, &S::DFCCheatMisalignDir}, DBColumn{5, &S::DFCStartDuration},
    DBColumn{6, &S::DFCAngle},         DBColumn{7, &S::DFCMinDist},          DBColumn{8, &S::DFCControlOverride},
};

void ReadGameConstants(Loader& l, CommonDBState& s) {
    std::string row = l.FirstRow("Game Constants");
    DBReadColumns(DBRow(row, "LoadGameConstants"), s, kGameConstantColumns);
    // Scaling waits until the whole row is read because the multiplier is column 21, after both
    // values. With a multiplier of 0.5, a speed of 4 becomes 2 and a radar of 4 becomes 2000.
    s.MaxFighterSpeed *= s.FighterSpeedMltplyr;
    s.MaxFighterRadar *= s.FighterSpeedMltplyr * 1000;
}

void ReadPushNotif(Loader& l, CommonDBState& s) {
    std::string row = l.FirstRow("Push Notification");
    DBRow r(row, "LoadPushNotif");
    r.Need(2);
    s.PushServiceId = r.Text(0);
    // DBSplit returns views into its input, so the text needs a named string that outlives the
    // loop. "a; b;;" gives the tags a and b.
    const std::string tags = r.Text(1);
    for (auto tag : DBSplit(tags, ';')) {
        tag = DBTrim(tag);
        if (!tag.empty()) s.PushServiceTags.emplace_back(tag);
    }
}

void ReadMissionParams(Loader& l, CommonDBState& s) {
    // Section names are matched letter by letter, so this spelling must be the one in the text.
    std::string row = l.FirstRow("Misssion Params");
    DBReadColumns(DBRow(row, "LoadMissionParams"), s, kMissionParamColumns);
}

void ReadDFCParams(Loader& l, CommonDBState& s) {
    std::string row = l.FirstRow("DFC Params");
    DBReadColumns(DBRow(row, "LoadDFCParams"), s, kDFCParamColumns);
}

// Needs ReleaseVersion and ADCountryTier already staged: the first picks the section, the second
// the row. A build newer than ReleaseVersion reads the pre-release section.
void ReadAds(Loader& l, CommonDBState& s) {
    const char* configSection = s.ReleaseVersion < CommonDB::Game.Version ? "AD Config B4 Release" : "AD Config";
    s.AdConfigs = l.Table<ADConfigData>(configSection, [&](const std::string& row) {
        return ADConfigData::Read(row, s.SpinWheelInterval);
    });
    // Chooses from the staged rows; CommonDB::ADConfig() would still answer from the previous
    // database.
    const ADConfigData& config = CommonDB::ChooseADConfig(s.AdConfigs, s.ADCountryTier);
    if (s.AdConfigs.empty() || config.ADvAccountPercent.empty())
        throw DBError(std::string(configSection) + ": needs a row with at least one account share");
    int devicePercent = CommonDB::Game.DAPercent ? CommonDB::Game.DAPercent() : 0;
    // The first share splits the devices: with a share of 30, percents 0 to 29 use keys 1 and 30
    // to 99 use keys 2. Without the hook the percent is 0, so a share above 0 selects keys 1.
    const char* keysSection = devicePercent < config.ADvAccountPercent[0] ? "AD System Keys 1" : "AD System Keys 2";
    TarvikDebug::Log(std::string("Ad System Account is : ") + keysSection);
    s.AdSystemKeys = l.Table<ADSystemData>(keysSection, ADSystemData::Read);
}

void ReadDefaultClient(Loader& l, CommonDBState& s) {
    s.DefaultUserRow = l.FirstRow("Default Client");
    std::string error;
    // Without the hook the row is accepted as it stands. A rejected row throws before the commit,
    // so the live DefaultUserRow keeps its old value.
    if (CommonDB::Game.ValidateDefaultClient && !CommonDB::Game.ValidateDefaultClient(s.DefaultUserRow, &error))
        throw DBError("Default Client: " + error);
}

void ReadShop(Loader& l, CommonDBState& s) {
    // A tier without its own price column is only logged, and the load goes on. Both offer tables
    // share one reader and tier; special packs are read without a tier.
    if (s.IAPCountryTier >= BuyGoldData::Tiers)
        TarvikDebug::LogWarning("IAP tier " + std::to_string(s.IAPCountryTier) + " has no price columns; tier " +
                                std::to_string(BuyGoldData::Tiers - 1) + " is used");
    auto offer = [&](const std::string& row) { return BuyGoldData::Read(row, s.IAPCountryTier); };
    s.BuyGoldItems = l.Table<BuyGoldData>("Gold", offer);
    s.SpinCouponItems = l.Table<BuyGoldData>("Spin Coupon", offer);
    s.SpecialPackItems = l.Table<SpecialPackData>("Special Packs", SpecialPackData::Read);
}

void Require(bool ok, const std::string& message) {
    if (!ok) throw DBError(message);
}

// Both limits are inclusive: with 2 and 15, a table of 15 rows passes and one of 16 throws.
template <class T>
void RowsBetween(const std::vector<T>& rows, const char* section, std::size_t least, std::size_t most) {
    Require(rows.size() >= least, std::string(section) + ": " + std::to_string(rows.size()) + " rows, at least " +
                                      std::to_string(least) + " needed");
    Require(rows.size() <= most, std::string(section) + ": " + std::to_string(rows.size()) +
                                     " rows, more than the profile holds (" + std::to_string(most) + ")");
}

// The game uses a UID and a row number interchangeably as an index.
template <class T>
void UIDsAreRows(const std::vector<T>& rows, const char* section) {
    // Gaps, duplicates and reordered rows all fail: UIDs 0, 1, 3 stop at row 2.
    for (std::size_t i = 0; i < rows.size(); ++i)
        Require(rows[i].UID == int(i), std::string(section) + " row " + std::to_string(i) + ": UID " +
                                           std::to_string(rows[i].UID) + " differs from its row number");
}

// What the rest of the game indexes and divides by: a text that breaks it is
// rejected here, so that the next copy of the database is used instead.
void CheckRules(const CommonDBState& s) {
    constexpr std::size_t any = std::size_t(-1);
    RowsBetween(s.Inputs, "Control Parameters", 4, any);
    RowsBetween(s.SpinWheels, "Spin Wheel", 1, any);
    RowsBetween(s.TipOfTheDays, "Tip Of The Day", 1, any);
    RowsBetween(s.Leagues, "Leagues", 2, any);
    RowsBetween(s.Operations, "Operations", 5, any);
    RowsBetween(s.EndlessMissions, "Endless Missions", 2, CommonDB::MaxEndlessMissions);
    RowsBetween(s.CareerMissions, "Career Missions", 2, CommonDB::MaxCareerMissions);
    RowsBetween(s.Fighters, "Fighters", 13, CommonDB::MaxFighters);
    RowsBetween(s.Missiles, "Missiles", 17, CommonDB::MaxMissiles);
    RowsBetween(s.GroundUnits, "Ground Units", 5, any);

    // MissileCondition, for one, uses a missile id directly as an index into Missiles.
    UIDsAreRows(s.Fighters, "Fighters");
    UIDsAreRows(s.Missiles, "Missiles");
    UIDsAreRows(s.GroundUnits, "Ground Units");
    UIDsAreRows(s.EndlessMissions, "Endless Missions");
    UIDsAreRows(s.CareerMissions, "Career Missions");

    // Also rejects a float that is not a number, since that comparison is false. EnergyRechargeDur
    // and FighterSpeedMltplyr are divisors in CommonDB's rules.
    auto positive = [](auto value, const std::string& what) { Require(value > 0, what + " must be above 0"); };
    positive(s.EnergyRechargeDur, "Game Constants: EnergyRechargeDur");
    positive(s.FightersCount, "Game Constants: FightersCount");
    positive(s.RespawnDelay, "Game Constants: RespawnDelay");
    positive(s.FighterSpeedMltplyr, "Game Constants: FighterSpeedMltplyr");
    positive(s.AvatarCount, "Game Constants: AvatarCount");
    for (std::size_t i = 0; i < s.Fighters.size(); ++i) {
        const std::string row = "Fighters row " + std::to_string(i) + ": ";
        positive(s.Fighters[i].Speed, row + "Speed");
        positive(s.Fighters[i].Radar, row + "Radar");
    }
    for (std::size_t i = 0; i < s.Missiles.size(); ++i) {
        const std::string row = "Missiles row " + std::to_string(i) + ": ";
        positive(s.Missiles[i].AmmoCost, row + "AmmoCost");
        positive(s.Missiles[i].MinAmmo, row + "MinAmmo");
        positive(s.Missiles[i].ReloadDur, row + "ReloadDur");
    }
    // Equal starts are refused as well: TrophyToLeague relies on rising order, and LeaguePercent
    // divides by the gap between neighbours.
    for (std::size_t i = 1; i < s.Leagues.size(); ++i)
        Require(s.Leagues[i].MinTrophy > s.Leagues[i - 1].MinTrophy,
                "Leagues row " + std::to_string(i) + ": MinTrophy must rise above the previous league's");
}
}  // namespace

// Collects the lines between "#" plus the name and the next line that starts with "#". The first
// collected line is the title line. For "#Leagues", "Name,Min", "A,0", "B,100", Data has the last
// three lines and Rows has "A,0" and "B,100".
SectionData CommonDB::DBFindSection(std::string_view strDatabase, std::string_view sectionName) {
    TarvikDebug::Log("Loading Section: " + std::string(sectionName), DebugMODE::DefaultDebug);
    bool found = false;
    std::string content;
    std::size_t pos = 0;
    while (pos <= strDatabase.size()) {
        std::size_t end = strDatabase.find('\n', pos);
        if (end == std::string_view::npos) end = strDatabase.size();
        std::string_view line = strDatabase.substr(pos, end - pos);
        pos = end + 1;
        // Skipped ahead of the other tests because line[0] needs a character; wholly empty lines
        // therefore never become rows.
        if (line.empty()) continue;
        if (!found) {
            // The whole line must match, so "#AD Config B4 Release" is not taken for "AD Config";
            // a trailing space also prevents a match.
            found = line.size() == sectionName.size() + 1 && line[0] == '#' && line.substr(1) == sectionName;
            continue;
        }
        if (line[0] == '#') break;
        content.append(line);
        content += '\n';
    }
    if (!found) throw DBError("Section: " + std::string(sectionName) + " Not Founded!");

    SectionData d;
    d.Data = std::string(DBTrim(content));
    std::vector<std::string_view> lines = DBSplit(d.Data, '\n');
    d.Rows.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) d.Rows.emplace_back(DBTrim(lines[i]));
    return d;
}

bool CommonDB::LoadInfo(std::string_view text) {
    CommonDBState s;
    Loader l(text, s);

    const bool debug = ReadGameInfo(l, s);
    TarvikDebug::Log("Game Versions : MyVer=" + std::to_string(Game.Version) + ", MinVer=" +
                     std::to_string(s.MinVersion) + ", RecVer=" + std::to_string(s.RecomandedVersion));
    // The gate comes before the other sections are read, so a text whose later layout this build
    // cannot parse still brings up the upgrade message. Version 40 with MinVersion 42 returns
    // false; version 42 goes on.
    if (Game.Version < s.MinVersion) {
        if (debug && Game.SwitchDebugOn) Game.SwitchDebugOn();
        if (Game.ShowForceUpgrade) Game.ShowForceUpgrade();
        return false;
    }

    ReadGameConstants(l, s);
    s.Experiments = l.Table<ExperimentData>("Experiments", ExperimentData::Read);
    s.DeepAnalytics = l.Table<DeepAnalytic>("Deep Analytics", DeepAnalytic::Read);
    // Both tiers must be set before ReadAds and ReadShop, which use them to choose a row and
    // prices.
    s.ADCountryTier = l.Tier("AD Country Tier", "AD");
    s.IAPCountryTier = l.Tier("IAP Country Tier", "IAP");
    ReadPushNotif(l, s);
    ReadAds(l, s);
    s.OurGames = l.Table<OurGameData>("Our Games", OurGameData::Read);
    ReadMissionParams(l, s);
    ReadDFCParams(l, s);
    s.Inputs = l.Table<InputData>("Control Parameters", InputData::Read);
    ReadDefaultClient(l, s);
    s.SpinWheels = l.Table<SpinWheelData>("Spin Wheel", SpinWheelData::Read);
    s.Diffs = l.Table<DiffData>("Difficulty", DiffData::Read);
    // DBDiff indexes this table by the Diff value, so each one needs a row; more rows are
    // accepted.
    if (s.Diffs.size() < std::size_t(Diff::Count)) throw DBError(kDifficultyMismatch);
    s.TipOfTheDays = l.Table<std::string>("Tip Of The Day", [](const std::string& row) { return GameDic::db(row); });
    ReadShop(l, s);
    s.Leagues = l.Table<LeagueData>("Leagues", LeagueData::Read);
    s.Operations = l.Table<OperationData>("Operations", OperationData::Read);
    s.EndlessMissions = l.Table<MissionData>("Endless Missions", MissionData::Read);
    s.CareerMissions = l.Table<MissionData>("Career Missions", MissionData::Read);
    // Taken from the staged constants, as the live multiplier may belong to an older database.
    const float fsm = s.FighterSpeedMltplyr;
    s.Fighters = l.Table<FighterData>("Fighters", [fsm](const std::string& row) { return FighterData::Read(row, fsm); });
    s.Missiles = l.Table<MissileData>("Missiles", [fsm](const std::string& row) { return MissileData::Read(row, fsm); });
    s.GroundUnits = l.Table<GroundUnitData>("Ground Units", GroundUnitData::Read);

    // The checks need the full staging copy and must precede Commit, which overwrites the live
    // tables. Pointers and references to rows of the old tables are invalid afterwards.
    CheckRules(s);
    Commit(std::move(s));
    // Runs after Commit, so a text that throws cannot switch debug mode on.
    if (debug && Game.SwitchDebugOn) Game.SwitchDebugOn();
    return true;
}

CommonDB::LoadOutcome CommonDB::TryLoadInfo(std::string_view text, std::string* error) {
    // Catches any standard exception, not only DBError, so running out of memory while parsing
    // also yields Failed. The error text is written only in that case.
    try {
        return LoadInfo(text) ? LoadOutcome::Loaded : LoadOutcome::ForceUpgrade;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return LoadOutcome::Failed;
    }
}
