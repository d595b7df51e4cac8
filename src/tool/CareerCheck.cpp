// skylance-tool career check FILE: reads a Career.txt with the game's own
// parser, checks every mission against its Career Missions row and level, and
// prints one line per mission; any broken rule is printed with its line.
#include <ostream>

#include "database/CommonDB.h"
#include "engine/base/Assets.h"
#include "missions/CareerScript.h"
#include "tool/ToolCommand.h"

namespace {
const char* kUsage = "usage: skylance-tool career check FILE [--db FILE] [--levels DIR]\n";

// Any value other than Rain and Night prints as "Sunny", so a condition added to the enum needs
// its own case here.
const char* WeatherName(WeatherCondition w) {
    switch (w) {
        case WeatherCondition::Rain: return "Rain";
        case WeatherCondition::Night: return "Night";
        default: return "Sunny";
    }
}

// What a row must hold for its script to be playable and paid.
std::vector<std::string> RowProblems(const MissionData& row) {
    // Problems are collected instead of stopping at the first, so one run lists everything wrong
    // with a row. The fighter ids are tested as indexes into CommonDB::Fighters: with 12 fighters,
    // 0 to 11 pass and 12 is reported. The database must therefore be loaded before this is
    // called.
    std::vector<std::string> p;
    const int fighters = static_cast<int>(CommonDB::Fighters.size());
    if (row.Prize < 20) p.push_back("Prize " + std::to_string(row.Prize) + " is below 20");
    if (row.Stars < 0) p.push_back("Stars is negative");
    if (row.MinFighterUID < 0 || row.MinFighterUID >= fighters) p.push_back("MinFighterUID is no fighter row");
    if (row.RecFighterUID < 0 || row.RecFighterUID >= fighters) p.push_back("RecFighterUID is no fighter row");
    if (row.RecTurret < 0 || row.RecTurret > 4) p.push_back("RecTurret is outside 0..4");
    if (row.RecMissile < 5 || row.RecMissile > 9) p.push_back("RecMissile is outside 5..9");
    if (row.RecMissile4 < 10 || row.RecMissile4 > 14) p.push_back("RecMissile4 is outside 10..14");
    return p;
}

// Numbers for a mission's summary line. The fields named after commands count tasks, while air and
// ground add up units, so one KILL task can raise them by several.
struct Tally {
    int checkpoints = 0, dialogs = 0, moves = 0, waits = 0, kills = 0, defends = 0, air = 0, ground = 0;
};

Tally Count(const CareerMission& m) {
    Tally t;
    for (const CareerTask& task : m.Tasks) {
        switch (task.Command) {
            case CareerCommand::CHECKPOINT: ++t.checkpoints; break;
            case CareerCommand::WAIT: ++t.waits; break;
            case CareerCommand::DIALOG: ++t.dialogs; break;
            case CareerCommand::MOVE: ++t.moves; break;
            case CareerCommand::KILL: ++t.kills; break;
            case CareerCommand::DEFEND: ++t.defends; break;
        }
        // Batches are summed for every task, whatever its command. The conditional picks the field
        // itself, not a copy, so += writes into the tally: a KILL with batches of 3 air and 2
        // ground units adds 1 to kills, 3 to air and 2 to ground.
        for (const AIProp& b : task.Batches) (b.IsAir() ? t.air : t.ground) += b.Count;
    }
    return t;
}
}  // namespace

// Returns 2 for bad arguments, 1 when an input cannot be read or loaded or any rule is broken, and
// 0 otherwise. Arguments come first, then the database, then the script, because the row checks
// read the loaded tables.
int CareerCheckCommand(const std::vector<std::string>& args, ToolIO& io) {
    std::string file, db = engine::AssetPath("commondb.dat"), levels;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option that comes last has no value, so it fails its own branch. The file branch
        // refuses words starting with "--", which leaves the usage message. A second plain word
        // ends there too, since file is already filled.
        if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
        else if (args[i] == "--levels" && i + 1 < args.size()) levels = args[++i];
        else if (file.empty() && args[i].rfind("--", 0) != 0) file = args[i];
        else {
            io.err << kUsage;
            return 2;
        }
    }
    if (file.empty()) {
        io.err << kUsage;
        return 2;
    }
    std::string script, database, error;
    if (!ReadToolFile(file, script)) {
        io.err << "cannot read " << file << '\n';
        return 1;
    }
    if (!ReadToolFile(db, database)) {
        io.err << "cannot read " << db << '\n';
        return 1;
    }
    // Fills the CommonDB tables that the checks below index, so it has to run before the first use
    // of CareerMissions or Fighters.
    if (CommonDB::TryLoadInfo(database, &error) == CommonDB::LoadOutcome::Failed) {
        io.err << db << ": " << error << '\n';
        return 1;
    }

    const CareerPieces pieces = CareerScript::Split(script);
    int failures = 0;
    // Callers start the text with a line number, so the output reads "FILE:12: rule". Counting
    // failures instead of returning lets the run go on and report the remaining missions.
    const auto fail = [&](const std::string& what) {
        io.err << file << ":" << what << '\n';
        ++failures;
    };
    for (const CareerError& e : CareerScript::CheckFile(pieces)) fail(std::to_string(e.Line) + ": " + e.Rule);
    const int rows = static_cast<int>(CommonDB::CareerMissions.size());
    // Count() includes piece 0, which is no mission, so both numbers are printed less one. If the
    // maximum were 51, a file of 52 pieces would be reported as 51 missions with at most 50
    // played.
    if (pieces.Count() > CommonDB::MaxCareerMissions)
        fail("1: the file holds " + std::to_string(pieces.Count() - 1) + " missions, at most " +
             std::to_string(CommonDB::MaxCareerMissions - 1) + " are played");
    // Starts at 1 to pass over piece 0. The same k serves as mission number, piece index and
    // CareerMissions row index, so the three must stay aligned.
    for (int k = 1; k < pieces.Count(); ++k) {
        const int line = pieces.FirstLine[k];
        // Must come before the row is indexed below, as the script may hold more missions than the
        // table has rows.
        if (k >= rows) {
            fail(std::to_string(line) + ": mission " + std::to_string(k) + " has no Career Missions row");
            continue;
        }
        const MissionData& row = CommonDB::CareerMissions[k];
        // A bad row only withholds the summary line. The script is still parsed, so row and script
        // problems show up in the same run.
        bool rowOk = true;
        for (const std::string& p : RowProblems(row)) {
            fail(std::to_string(line) + ": mission " + std::to_string(k) + " row: " + p);
            rowOk = false;
        }
        // Empty when the level does not exist. The parser needs the limits, so such a mission is
        // reported and its script is not parsed.
        const auto limits = CareerScript::LimitsForMission(k, levels);
        if (!limits) {
            fail(std::to_string(line) + ": mission " + std::to_string(k) + " names Level" +
                 std::to_string(row.SceneNo) + ", which does not exist");
            continue;
        }
        const CareerParse parse = CareerScript::ParseMission(pieces.Texts[k], k, line, *limits);
        for (const CareerError& e : parse.Errors) fail(std::to_string(e.Line) + ": " + e.Rule);
        // Parse errors do not hold back the summary by themselves; a missing mission or a bad row
        // does. The test also guards the dereference of parse.Mission below.
        if (!parse.Mission || !rowOk) continue;
        const Tally t = Count(*parse.Mission);
        io.out << "mission " << k << " (" << row.Name << ", Level" << row.SceneNo << ", " << WeatherName(row.Weather)
               << "): " << parse.Mission->Tasks.size() << " tasks, " << t.checkpoints << " checkpoints, " << t.dialogs
               << " dialogs, " << t.moves << " waypoints, " << t.kills << " fights (" << t.air << " air, " << t.ground
               << " ground), " << t.defends << " defends\n";
    }
    return failures ? 1 : 0;
}
