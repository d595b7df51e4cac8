#pragma once
// The career script language: Career.txt read into typed missions and tasks,
// and every rule a script must keep before the runner may play it. A script
// comes from the server, so nothing in it is trusted: a mission that breaks a
// rule is not played as written (the built-in copy is used, else the mission
// ends in the hangar), and an empty or damaged download can never be a free
// victory. The same parser serves the game and `skylance-tool career check`.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"

struct LevelData;
struct MissionData;

// The portrait shown with a message.
enum class ASSISTANT { Blank = 0, Girl = 1, Pilot = 2, Ground = 3, Enemy = 4, Admiral = 5 };
// How a batch position is read: level coordinates, the player's frame (x right,
// y up, z forward), or the fight command's reference point.
enum class RelativeTo { abs = 0, relPlyr = 1, relPnt = 2 };

// One batch of units of a fight, as its line gives it (relPnt already added).
struct AIProp {
    int Count = 0;
    std::string Media;  // "Air" or "Ground"
    int UID = 0;
    std::string Name;  // a career-script key or plain text
    RelativeTo Relative = RelativeTo::abs;
    engine::Vec3 Position{0.f};
    float SpreadDist = 0, HP = 0;
    int TurretId = -1, MissileId = -1;
    float PatrolDur = 0, ChaseDur = 0, TurretIntrvl = 0, MslIntrvl = 0, AAIntrvl = 0, EvadeIntrvl = 0;
    float AIDifficulty = 0;
    int Line = 0;
    bool IsAir() const { return Media == "Air"; }
};

enum class CareerCommand { CHECKPOINT, WAIT, DIALOG, MOVE, KILL, DEFEND };

struct CareerTask {
    CareerCommand Command = CareerCommand::WAIT;
    int Line = 0;           // in the whole file, from 1
    int Number = 0;         // CHECKPOINT
    float Seconds = 0;      // WAIT
    std::string Objective;  // DIALOG, MOVE, KILL, DEFEND; empty leaves the current one
    ASSISTANT Assistant = ASSISTANT::Blank;
    std::string Message;                 // DIALOG
    float GoalTime = -1, SkipTime = -1;  // below 0: none
    engine::Vec3 WayPoint{0.f};          // MOVE
    bool ClearAfterCountdown = false;    // KILL, DEFEND
    bool HasRefPoint = false;
    engine::Vec3 RefPoint{0.f};
    std::vector<AIProp> Batches;  // KILL, DEFEND
};

struct CareerMission {
    int Number = 0;
    std::vector<CareerTask> Tasks;
    // The checkpoint a resume may start from: `checkPoint` when the script has
    // it, else 0 (from the top, so no fight is skipped for a checkpoint that
    // does not exist).
    int ResumeCheckPoint(int checkPoint) const;
};

// A broken rule: the file line (from 1; 0 for the mission as a whole) and what.
struct CareerError {
    int Line = 0;
    std::string Rule;
    std::string Text() const;  // "line 12: ..."
};

// What the script is checked against: the database and the mission's level.
struct CareerLimits {
    int FighterRows = 0;  // air UIDs below this and below AISkins
    int AISkins = 0;
    std::vector<int> GroundSkins;  // the skin of every ground-unit row
    int GroundSkinCount = 0;       // ground skins that exist
    int MissileRows = 0;           // weapon ids -1 or below this
    float MaxHitpoint = 0;
    float TerrainSize = 1000.f, MinAltitude = 0.f, MaxAltitude = 100.f;
    std::function<float(float x, float z)> TerrainY;  // empty: flat at 0

    static constexpr int MaxAirUnits = 40, MaxGroundUnits = 20;
    static constexpr float MinWeaponInterval = 0.5f;
    static constexpr float MaxSeconds = 3600.f;
    static constexpr float MaxSpread = 1000.f;
    static constexpr std::size_t MaxTextBytes = 400;

    // The live database's limits with `level`'s play area and ground.
    static CareerLimits ForLevel(const LevelData& level, int aiSkins, int groundSkins);
};

// A Career.txt split into its pieces: piece k is mission k (piece 0 is the
// word "Missions"); a trailing "$" adds no piece.
struct CareerPieces {
    std::vector<std::string> Texts;
    std::vector<int> FirstLine;  // the file line each piece starts on
    int Count() const { return static_cast<int>(Texts.size()); }
};

struct CareerParse {
    std::optional<CareerMission> Mission;  // only when no rule is broken
    std::vector<CareerError> Errors;
};

enum class CareerSource { Downloaded, BuiltIn, None };

struct CareerLoad {
    std::optional<CareerMission> Mission;  // none: the mission ends as ToHangar
    CareerSource Source = CareerSource::None;
    std::vector<CareerError> Errors;  // of every copy that was refused
};

namespace engine {
class IStorage;
}

class CareerScript {
public:
    static CareerPieces Split(std::string_view file);
    // Reads and checks one mission's text (`firstLine` numbers its lines).
    static CareerParse ParseMission(std::string_view text, int missionNo, int firstLine, const CareerLimits& limits);
    // Checks what concerns the file as a whole (piece 0).
    static std::vector<CareerError> CheckFile(const CareerPieces& pieces);
    // Picks the copy a mission is played from: the downloaded file's piece
    // (unless `useLocal`), else the built-in one, each only when it validates.
    // Every refusal is logged with its line and rule.
    static CareerLoad LoadMission(int missionNo, const std::optional<std::string>& downloaded,
                                  const std::optional<std::string>& builtIn, bool useLocal, const CareerLimits& limits);
    // Career missions the menus may offer: min(pieces, rows, 85) - 1, at least 0.
    static int OfferedMissions(int pieces, int rows);
    // The built-in Career.txt shipped with the game, if readable.
    static std::optional<std::string> BuiltInFile();
    // The downloaded Career.txt as stored (encrypted) in `store`; none when
    // absent or not readable.
    static std::optional<std::string> StoredFile(engine::IStorage* store);
    // Every rule a whole downloaded file breaks, each mission with a database
    // row checked against its level (a mission without a row or level is never
    // offered, so it is not judged); empty when the file may be kept.
    static std::vector<CareerError> CheckDownload(std::string_view file, std::string_view levelDir = {});
    // The limits for career mission `missionNo`: its row's level from
    // `levelDir` (empty: the game's levels); none without a row or its level.
    static std::optional<CareerLimits> LimitsForMission(int missionNo, std::string_view levelDir = {});

    static const char* Name(CareerCommand c);
};
