/*
 * Turns the career script into checked missions. Split cuts the file at each '$', ParseMission
 * turns one piece into tasks and fight batches, and LineReader collects broken rules with their
 * line numbers instead of stopping at the first. CareerLimits carries what the level and the
 * database allow, so one parser serves both play (LoadMission) and the check of a download
 * (CheckDownload). A mission is handed out only when its text raised no error; otherwise
 * LoadMission falls back from the downloaded file to the built-in one.
 */
#include "missions/CareerScript.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "aircraft/FighterModels.h"
#include "core/Cipher.h"
#include "database/CommonDB.h"
#include "database/DBRow.h"
#include "engine/base/Assets.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/Storage.h"
#include "engine/ui/Utf8.h"
#include "flow/LevelData.h"
#include "services/TarvikDebug.h"

namespace {

using engine::Vec3;

// Shortens a number for messages: 1.500000 becomes 1.5, and 200.000000 becomes 200. The point
// stops the trimming, so the zeros of 200 itself survive.
std::string Num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// One line cut into tokens: parentheses only group arguments for the reader.
std::vector<std::string> Tokens(std::string_view line) {
    // Parentheses are dropped wherever they stand, so "WAIT, (5)" gives WAIT and 5, and a dialogue
    // text loses its own parentheses too. Commas split afterwards, inside texts as well.
    std::string bare;
    bare.reserve(line.size());
    for (char c : DBTrim(line))
        if (c != '(' && c != ')') bare.push_back(c);
    std::vector<std::string> out;
    for (std::string_view t : DBSplit(DBTrim(bare), ',')) out.emplace_back(DBTrim(t));
    return out;
}

// Matches the exact spelling Name returns. A new command must be added to this list and to Name,
// or its lines are ignored as unknown words.
std::optional<CareerCommand> CommandOf(std::string_view word) {
    for (CareerCommand c : {CareerCommand::CHECKPOINT, CareerCommand::WAIT, CareerCommand::DIALOG, CareerCommand::MOVE,
                            CareerCommand::KILL, CareerCommand::DEFEND})
        if (word == CareerScript::Name(c)) return c;
    return std::nullopt;
}

std::optional<ASSISTANT> AssistantOf(std::string_view s) {
    static const char* names[] = {"Blank", "Girl", "Pilot", "Ground", "Enemy", "Admiral"};
    // The position in the list is cast to the enum value, so the names must keep the order of
    // ASSISTANT.
    for (int i = 0; i < 6; ++i)
        if (s == names[i]) return static_cast<ASSISTANT>(i);
    return std::nullopt;
}

std::optional<RelativeTo> RelativeOf(std::string_view s) {
    if (s == "abs") return RelativeTo::abs;
    if (s == "relPlyr") return RelativeTo::relPlyr;
    if (s == "relPnt") return RelativeTo::relPnt;
    return std::nullopt;
}

// Reads the tokens of one line and records every broken rule against it.
class LineReader {
public:
    // Keeps references to the tokens and the error list, so both must outlive the reader. Its
    // methods index tokens without a bounds check; callers test the token count first.
    LineReader(const std::vector<std::string>& tokens, int line, std::vector<CareerError>& errors)
        : t_(tokens), line_(line), errors_(errors) {}

    // Recording an error does not stop the reading, so one pass can report several broken rules of
    // a line. ParseMission withholds the mission if the list is not empty at the end.
    void Fail(const std::string& rule) { errors_.push_back({line_, rule}); }

    float Real(std::size_t i, const char* what, float lo, float hi) {
        float v = 0;
        if (!DBParseFloat(t_[i], v)) {
            Fail(std::string(what) + " '" + t_[i] + "' is not a finite number");
            return 0;
        }
        // A value out of range is reported but returned unclamped, while an unreadable one returns
        // 0. Code that uses the result as an index must therefore test it again.
        if (v < lo || v > hi) Fail(std::string(what) + " " + t_[i] + " is outside " + Num(lo) + ".." + Num(hi));
        return v;
    }
    int Whole(std::size_t i, const char* what, int lo, int hi) {
        int v = 0;
        if (!DBParseInt(t_[i], v)) {
            Fail(std::string(what) + " '" + t_[i] + "' is not an integer");
            return 0;
        }
        if (v < lo || v > hi)
            Fail(std::string(what) + " " + t_[i] + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }
    bool Flag(std::size_t i, const char* what) {
        bool v = false;
        if (!DBParseBool(t_[i], v)) Fail(std::string(what) + " '" + t_[i] + "' is not True or False");
        return v;
    }
    // Texts are shown as plain text: valid UTF-8, no control or direction-override
    // characters (they would change how the rest of the screen reads), bounded.
    std::string Text(std::size_t i, const char* what, bool mayBeEmpty) {
        const std::string& s = t_[i];
        if (s.empty() && !mayBeEmpty) Fail(std::string(what) + " is empty");
        if (s.size() > CareerLimits::MaxTextBytes)
            Fail(std::string(what) + " is longer than " + std::to_string(CareerLimits::MaxTextBytes) + " bytes");
        const auto cps = engine::utf8::Decode(s);
        // Validity is tested by a round trip: bytes that do not come back unchanged after decoding
        // and encoding were not proper UTF-8.
        if (engine::utf8::Encode(cps) != s) {
            Fail(std::string(what) + " is not valid UTF-8");
        } else {
            // Covers the control characters below space, delete and the block after it, and the
            // Unicode marks that embed, override or isolate text direction. One report per text is
            // enough, hence the break.
            for (char32_t c : cps)
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                    (c >= 0x2066 && c <= 0x2069)) {
                    Fail(std::string(what) + " holds a control character (texts are drawn as plain text)");
                    break;
                }
        }
        return s;
    }

private:
    const std::vector<std::string>& t_;
    int line_;
    std::vector<CareerError>& errors_;
};

// The area is a square around the origin and TerrainSize is half its side: 2000 allows x and z
// from -2000 to 2000, edges included.
bool Inside(const CareerLimits& l, float x, float z) {
    return std::abs(x) <= l.TerrainSize && std::abs(z) <= l.TerrainSize;
}
// Without a terrain function the ground counts as flat at height 0.
float Ground(const CareerLimits& l, float x, float z) { return l.TerrainY ? l.TerrainY(x, z) : 0.f; }

// An absolute point an aircraft flies at: inside the area, above the ground, under the ceiling.
void CheckAirPoint(LineReader& r, const CareerLimits& l, const Vec3& p, const char* what) {
    if (!Inside(l, p.x, p.z)) {
        r.Fail(std::string(what) + " (" + Num(p.x) + ", " + Num(p.z) + ") is outside the playing area ±" +
               Num(l.TerrainSize));
        return;
    }
    const float g = Ground(l, p.x, p.z);
    // Strictly above the ground, up to and including the ceiling: over ground at 120 with a
    // ceiling of 3000, a height of 120 fails and 3000 passes. Written as a negation so that a
    // height that is not a number fails too.
    if (!(p.y > g)) r.Fail(std::string(what) + " height " + Num(p.y) + " is not above the terrain (" + Num(g) + ")");
    else if (p.y > l.MaxAltitude)
        r.Fail(std::string(what) + " height " + Num(p.y) + " is above the ceiling " + Num(l.MaxAltitude));
}

// Needs exactly 19 tokens, which ParseMission checks, and a fight whose reference point has
// already been read. Errors go to the batch's own line, not to the fight's.
void ReadBatch(const std::vector<std::string>& t, int line, const CareerTask& fight, const CareerLimits& l,
               std::vector<CareerError>& errors, AIProp& b) {
    LineReader r(t, line, errors);
    b.Line = line;
    b.Count = r.Whole(0, "Count", 1, CareerLimits::MaxAirUnits);
    b.Media = t[1];
    if (b.Media != "Air" && b.Media != "Ground") r.Fail("Media '" + b.Media + "' is not exactly Air or Ground");
    const bool air = b.Media == "Air";
    b.UID = r.Whole(2, "UID", 0, 1 << 20);
    if (air) {
        // An air UID must lie within two tables at once: with 10 fighter rows and 8 skins, UID 8
        // is refused, and the message names 8 as the bound.
        if (b.UID >= l.FighterRows || b.UID >= l.AISkins)
            r.Fail("air UID " + std::to_string(b.UID) + " has no fighter row or AI skin (below " +
                   std::to_string(std::min(l.FighterRows, l.AISkins)) + ")");
    } else if (b.Media == "Ground") {
        // The UID is tested again because Whole returns out-of-range values; this keeps the skin
        // lookup below inside the table. A ground unit reaches its skin through its row, so both
        // steps are checked.
        const bool row = b.UID >= 0 && b.UID < static_cast<int>(l.GroundSkins.size());
        if (!row) r.Fail("ground UID " + std::to_string(b.UID) + " has no ground-unit row");
        else if (l.GroundSkins[b.UID] < 0 || l.GroundSkins[b.UID] >= l.GroundSkinCount)
            r.Fail("ground UID " + std::to_string(b.UID) + " has no skin (skin " +
                   std::to_string(l.GroundSkins[b.UID]) + ")");
    }
    b.Name = r.Text(3, "Name", true);
    if (auto rel = RelativeOf(t[4])) b.Relative = *rel;
    else r.Fail("RelativeTo '" + t[4] + "' is not abs, relPlyr or relPnt");
    const float far = 2.f * l.TerrainSize;  // offsets from the player span at most the whole area
    b.Position = Vec3(r.Real(5, "x", -far, far), r.Real(6, "y", -far, far), r.Real(7, "z", -far, far));
    if (b.Relative == RelativeTo::relPnt) {
        if (!fight.HasRefPoint) r.Fail("a relPnt batch needs the fight's reference point (9 tokens)");
        // Position becomes absolute here although Relative still says relPnt: a reference of
        // (1000, 300, 0) and an offset of (50, 0, -20) give (1050, 300, -20). The position check
        // at the end relies on it.
        b.Position += fight.RefPoint;
    }
    b.SpreadDist = r.Real(8, "SpreadDist", 0.f, CareerLimits::MaxSpread);
    b.HP = r.Real(9, "HP", 0.f, l.MaxHitpoint);
    // The range above lets 0 through, so a unit without hit points is refused separately.
    if (!(b.HP > 0.f)) r.Fail("HP must be positive");
    // -1 stands for no weapon. With 20 missile rows the range is -1 to 19; with an empty table
    // only -1 remains.
    b.TurretId = r.Whole(10, "TurretId", -1, std::max(l.MissileRows - 1, -1));
    b.MissileId = r.Whole(11, "MissileId", -1, std::max(l.MissileRows - 1, -1));
    b.PatrolDur = r.Real(12, "PatrolDur", 0.f, CareerLimits::MaxSeconds);
    b.ChaseDur = r.Real(13, "ChaseDur", 0.f, CareerLimits::MaxSeconds);
    b.TurretIntrvl = r.Real(14, "TurretIntrvl", -1.f, CareerLimits::MaxSeconds);
    b.MslIntrvl = r.Real(15, "MslIntrvl", -1.f, CareerLimits::MaxSeconds);
    b.AAIntrvl = r.Real(16, "AAIntrvl", -1.f, CareerLimits::MaxSeconds);
    b.EvadeIntrvl = r.Real(17, "EvadeIntrvl", -1.f, CareerLimits::MaxSeconds);
    b.AIDifficulty = r.Real(18, "AIDifficulty", 0.f, 1.f);
    // The ranges above admit -1 and 0, which are fine for something unused. For a weapon in use, a
    // tiny interval would mean firing almost every frame, so a minimum applies.
    const auto interval = [&](bool used, float v, const char* what) {
        if (used && v < CareerLimits::MinWeaponInterval)
            r.Fail(std::string(what) + " " + Num(v) + " is below " + Num(CareerLimits::MinWeaponInterval) +
                   " s for an existing weapon");
    };
    interval(b.TurretId >= 0, b.TurretIntrvl, "TurretIntrvl");
    interval(b.MissileId >= 0, b.MslIntrvl, "MslIntrvl");
    // These two have no weapon id, so a positive interval itself marks them as used; zero and
    // negative values pass.
    interval(b.AAIntrvl > 0.f, b.AAIntrvl, "AAIntrvl");
    interval(b.EvadeIntrvl > 0.f, b.EvadeIntrvl, "EvadeIntrvl");
    // A position relative to the player cannot be judged here, because the player's place is known
    // only during play. Ground units are tested for the area but not for height.
    if (b.Relative != RelativeTo::relPlyr) {
        if (air) CheckAirPoint(r, l, b.Position, "air position");
        else if (!Inside(l, b.Position.x, b.Position.z))
            r.Fail("ground position (" + Num(b.Position.x) + ", " + Num(b.Position.z) +
                   ") is outside the playing area ±" + Num(l.TerrainSize));
    }
}

}  // namespace

const char* CareerScript::Name(CareerCommand c) {
    switch (c) {
        case CareerCommand::CHECKPOINT: return "CHECKPOINT";
        case CareerCommand::WAIT: return "WAIT";
        case CareerCommand::DIALOG: return "DIALOG";
        case CareerCommand::MOVE: return "MOVE";
        case CareerCommand::KILL: return "KILL";
        case CareerCommand::DEFEND: return "DEFEND";
    }
    return "?";
}

std::string CareerError::Text() const { return "line " + std::to_string(Line) + ": " + Rule; }

// Looks for the exact number: with checkpoints 1 and 2, asking for 2 returns 2, and asking for 3
// returns 0, the start of the mission.
int CareerMission::ResumeCheckPoint(int checkPoint) const {
    for (const CareerTask& t : Tasks)
        if (t.Command == CareerCommand::CHECKPOINT && t.Number == checkPoint) return checkPoint;
    return 0;
}

// The word before the first '$' is piece 0, so mission n sits at Texts[n] with its starting line
// at FirstLine[n].
CareerPieces CareerScript::Split(std::string_view file) {
    CareerPieces p;
    int line = 1;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = file.find('$', start);
        const std::string_view piece = file.substr(start, at == std::string_view::npos ? file.npos : at - start);
        const bool last = at == std::string_view::npos;
        // Only a blank tail after the last '$' is dropped. An empty piece between two '$' stays,
        // or the missions after it would change number; an empty file still yields one piece.
        if (!last || !DBTrim(piece).empty() || p.Texts.empty()) {
            p.Texts.emplace_back(piece);
            p.FirstLine.push_back(line);
        }
        line += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
        if (last) break;
        start = at + 1;
    }
    return p;
}

std::vector<CareerError> CareerScript::CheckFile(const CareerPieces& pieces) {
    std::vector<CareerError> errors;
    if (pieces.Count() == 0 || DBTrim(pieces.Texts[0]) != "Missions")
        errors.push_back({1, "the file must begin with the word Missions followed by $"});
    if (pieces.Count() < 2) errors.push_back({1, "the file holds no mission"});
    return errors;
}

// Reads the whole piece even after errors, so the caller gets the full list. The number and
// firstLine only label the mission and its messages; the limits decide what is accepted.
CareerParse CareerScript::ParseMission(std::string_view text, int missionNo, int firstLine, const CareerLimits& l) {
    CareerParse out;
    std::vector<CareerError>& errors = out.Errors;
    CareerMission mission;
    mission.Number = missionNo;
    const std::vector<std::string_view> lines = DBSplit(text, '\n');
    int lastCheckPoint = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = firstLine + static_cast<int>(i);
        if (DBTrim(lines[i]).empty()) continue;
        const std::vector<std::string> t = Tokens(lines[i]);
        const auto command = CommandOf(t[0]);
        if (!command) continue;  // not a command: ignored, as older builds ignore newer words
        CareerTask task;
        task.Command = *command;
        task.Line = lineNo;
        LineReader r(t, lineNo, errors);
        // When the count is wrong, the continue after each call drops the task before a token that
        // is not there could be read.
        const auto need = [&](std::size_t n, const char* note) {
            if (t.size() == n) return true;
            r.Fail(std::string(Name(*command)) + " needs " + std::to_string(n) + " tokens" + note + ", found " +
                   std::to_string(t.size()));
            return false;
        };
        switch (*command) {
            case CareerCommand::CHECKPOINT:
                if (!need(2, "")) continue;
                task.Number = r.Whole(1, "checkpoint", 1, 1000);
                // An unreadable number comes back as 0 and has already been reported, so it is
                // kept out of this test. The runner depends on rising numbers: it stops skipping
                // at the first checkpoint not below the resumed one.
                if (task.Number >= 1 && task.Number <= lastCheckPoint)
                    r.Fail("checkpoint " + std::to_string(task.Number) + " does not follow " +
                           std::to_string(lastCheckPoint) + " (checkpoints rise strictly)");
                // The maximum keeps the bar up after a bad line: in 1, 3, 2, 3 both the 2 and the
                // second 3 are refused.
                lastCheckPoint = std::max(lastCheckPoint, task.Number);
                break;
            case CareerCommand::WAIT:
                if (!need(2, "")) continue;
                task.Seconds = r.Real(1, "wait", 0.f, CareerLimits::MaxSeconds);
                break;
            case CareerCommand::DIALOG:
                if (!need(4, " (a comma inside a text splits it)")) continue;
                task.Objective = r.Text(1, "objective", true);
                if (auto a = AssistantOf(t[2])) task.Assistant = *a;
                else r.Fail("ASSISTANT '" + t[2] + "' is not Blank, Girl, Pilot, Ground, Enemy or Admiral (0-5)");
                task.Message = r.Text(3, "message", false);
                break;
            case CareerCommand::MOVE:
                if (!need(7, "")) continue;
                task.Objective = r.Text(1, "objective", true);
                // Negative times are allowed because the runner reads them as no limit.
                task.GoalTime = r.Real(2, "goal time", -CareerLimits::MaxSeconds, CareerLimits::MaxSeconds);
                task.SkipTime = r.Real(3, "skip time", -CareerLimits::MaxSeconds, CareerLimits::MaxSeconds);
                task.WayPoint = Vec3(r.Real(4, "x", -1e5f, 1e5f), r.Real(5, "y", -1e5f, 1e5f),
                                     r.Real(6, "z", -1e5f, 1e5f));
                CheckAirPoint(r, l, task.WayPoint, "waypoint");
                break;
            case CareerCommand::KILL:
            case CareerCommand::DEFEND: {
                // On a wrong count the batch lines are not consumed. They start with a number
                // instead of a command word, so the main loop passes over them.
                if (t.size() != 6 && t.size() != 9) {
                    r.Fail(std::string(Name(*command)) +
                           " needs 6 tokens, or 9 with the relPnt reference point, found " + std::to_string(t.size()));
                    continue;
                }
                task.Objective = r.Text(1, "objective", true);
                task.GoalTime = r.Real(2, "goal time", -CareerLimits::MaxSeconds, CareerLimits::MaxSeconds);
                task.SkipTime = r.Real(3, "skip time", -CareerLimits::MaxSeconds, CareerLimits::MaxSeconds);
                task.ClearAfterCountdown = r.Flag(4, "clear flag");
                // Every batch holds at least one unit, so more batches than units that fit make no
                // sense. An unreadable count becomes 0 and no batch line is read.
                const int n = r.Whole(5, "batch count", 1, CareerLimits::MaxAirUnits + CareerLimits::MaxGroundUnits);
                if (t.size() == 9) {
                    task.HasRefPoint = true;
                    task.RefPoint = Vec3(r.Real(6, "reference x", -1e5f, 1e5f), r.Real(7, "reference y", -1e5f, 1e5f),
                                         r.Real(8, "reference z", -1e5f, 1e5f));
                }
                // The batch lines are the next n non-empty lines.
                int air = 0, ground = 0;
                for (int k = 0; k < n; ++k) {
                    std::size_t j = i + 1;
                    while (j < lines.size() && DBTrim(lines[j]).empty()) ++j;
                    if (j >= lines.size()) {
                        r.Fail(std::string(Name(*command)) + " announces " + std::to_string(n) + " batch lines, " +
                               std::to_string(k) + " follow");
                        break;
                    }
                    // Moves the outer loop along, so batch lines are not read again as tasks. A
                    // fight at index 4 with batches at 6 and 7 leaves i at 7, and the next task is
                    // sought from 8.
                    i = j;
                    const int batchLine = firstLine + static_cast<int>(j);
                    const std::vector<std::string> bt = Tokens(lines[j]);
                    if (bt.size() != 19) {
                        errors.push_back(
                            {batchLine, "a batch line needs 19 tokens, found " + std::to_string(bt.size())});
                        // The faulty line still counts as one of the n, so the batches after it
                        // keep their places.
                        continue;
                    }
                    AIProp b;
                    ReadBatch(bt, batchLine, task, l, errors, b);
                    (b.IsAir() ? air : ground) += b.Count;
                    task.Batches.push_back(std::move(b));
                }
                // The limit applies to the sum over the fight's batches: four batches of 3
                // aircraft count as 12, though each passed its own check.
                if (air > CareerLimits::MaxAirUnits)
                    r.Fail("the fight has " + std::to_string(air) + " air units, at most " +
                           std::to_string(CareerLimits::MaxAirUnits) + " fit");
                if (ground > CareerLimits::MaxGroundUnits)
                    r.Fail("the fight has " + std::to_string(ground) + " ground units, at most " +
                           std::to_string(CareerLimits::MaxGroundUnits) + " fit");
                break;
            }
        }
        mission.Tasks.push_back(std::move(task));
    }
    if (mission.Tasks.empty()) errors.push_back({firstLine, "mission " + std::to_string(missionNo) + " has no task"});
    // Mission stays empty after even one error, which is how LoadMission tells a refused script
    // from a usable one.
    if (errors.empty()) out.Mission = std::move(mission);
    return out;
}

// Tries the downloaded file first, unless useLocal is set, then the built-in one. Success shows in
// load.Mission, not in an empty error list: errors from a refused download remain there when the
// built-in script is used.
CareerLoad CareerScript::LoadMission(int missionNo, const std::optional<std::string>& downloaded,
                                     const std::optional<std::string>& builtIn, bool useLocal,
                                     const CareerLimits& limits) {
    CareerLoad load;
    const auto attempt = [&](const std::optional<std::string>& file, CareerSource source, const char* name) {
        // A file that is absent is passed over without an error; only one that is present but
        // unusable is reported.
        if (!file) return false;
        const CareerPieces pieces = Split(*file);
        // Piece 0 is the header, so a file of 5 pieces offers missions 1 to 4.
        if (missionNo < 1 || missionNo >= pieces.Count()) {
            TarvikDebug::LogError(std::string("Career mission ") + std::to_string(missionNo) + ": the " + name +
                                  " script has no such mission");
            load.Errors.push_back(
                {0, std::string("the ") + name + " script has no mission " + std::to_string(missionNo)});
            return false;
        }
        CareerParse parse = ParseMission(pieces.Texts[missionNo], missionNo, pieces.FirstLine[missionNo], limits);
        if (!parse.Mission) {
            for (const CareerError& e : parse.Errors)
                TarvikDebug::LogError(std::string("Career mission ") + std::to_string(missionNo) + " (" + name +
                                      "): " + e.Text());
            load.Errors.insert(load.Errors.end(), parse.Errors.begin(), parse.Errors.end());
            return false;
        }
        load.Mission = std::move(parse.Mission);
        load.Source = source;
        return true;
    };
    if (useLocal) TarvikDebug::Log("Career missions: the built-in scripts are used (debug)");
    if (!useLocal && attempt(downloaded, CareerSource::Downloaded, "downloaded")) return load;
    if (attempt(builtIn, CareerSource::BuiltIn, "built-in")) return load;
    TarvikDebug::LogError("Career mission " + std::to_string(missionNo) + ": no valid script, back to the hangar");
    return load;
}

int CareerScript::OfferedMissions(int pieces, int rows) {
    // One is taken off because index 0 is the header piece and not a mission. With 11 pieces and 9
    // rows, and the cap no lower, 8 missions are offered; with no pieces the outer maximum returns
    // 0 instead of -1.
    return std::max(0, std::min({pieces, rows, CommonDB::MaxCareerMissions}) - 1);
}

std::optional<std::string> CareerScript::BuiltInFile() {
    std::string text;
    if (!engine::fileops::ReadAll(engine::AssetPath("Career.txt"), text)) {
        TarvikDebug::LogError("Career: the built-in Career.txt is not readable");
        return std::nullopt;
    }
    return text;
}

// Returns nothing when there is no storage, no stored file or a failed decryption. LoadMission
// takes that as no download and goes on to the built-in script.
std::optional<std::string> CareerScript::StoredFile(engine::IStorage* store) {
    std::string stored;
    if (!store || !store->ReadText("Career.txt", stored)) return std::nullopt;
    std::optional<std::string> plain = Cipher::Decrypt(stored);
    if (!plain) TarvikDebug::LogError("Career: the stored Career.txt cannot be read; the built-in one is used");
    return plain;
}

std::vector<CareerError> CareerScript::CheckDownload(std::string_view file, std::string_view levelDir) {
    const CareerPieces pieces = Split(file);
    std::vector<CareerError> errors = CheckFile(pieces);
    const int rows = static_cast<int>(CommonDB::CareerMissions.size());
    // Pieces beyond the database's mission rows are not checked, since a row is needed to find the
    // level and its limits.
    for (int k = 1; k < std::min(pieces.Count(), rows); ++k) {
        const std::optional<CareerLimits> limits = LimitsForMission(k, levelDir);
        // Without its level file a mission cannot be measured, so it adds no errors here; an empty
        // result does not mean that every mission was parsed.
        if (!limits) continue;
        CareerParse parse = ParseMission(pieces.Texts[k], k, pieces.FirstLine[k], *limits);
        errors.insert(errors.end(), parse.Errors.begin(), parse.Errors.end());
    }
    return errors;
}

CareerLimits CareerLimits::ForLevel(const LevelData& level, int aiSkins, int groundSkins) {
    CareerLimits l;
    l.FighterRows = static_cast<int>(CommonDB::Fighters.size());
    l.AISkins = aiSkins;
    // Kept in table order, because ReadBatch uses a ground UID directly as the index.
    for (const GroundUnitData& g : CommonDB::GroundUnits) l.GroundSkins.push_back(g.Skin);
    l.GroundSkinCount = groundSkins;
    l.MissileRows = static_cast<int>(CommonDB::Missiles.size());
    // Ground sites and ships may outlast a fighter, but a script cannot make
    // an unkillable unit.
    float health = CommonDB::MaxFighterHealth;
    for (const FighterData& f : CommonDB::Fighters) health = std::max(health, f.Health);
    // If the toughest fighter has 450 health, the limit is 9000. The floor of 100 keeps it at 2000
    // or more even when the database figures are tiny.
    l.MaxHitpoint = 20.f * std::max(health, 100.f);
    l.TerrainSize = level.TerrainSize;
    l.MinAltitude = level.MinAltitude;
    l.MaxAltitude = level.MaxAltitude;
    // The level is captured by copy: LimitsForMission returns these limits after its own level
    // object is gone, and a reference would dangle.
    l.TerrainY = [level](float x, float z) { return GridHeight(level, x, z); };
    return l;
}

// missionNo is used directly as the row index. An empty levelDir means the game's own levels
// folder; CheckDownload passes its caller's folder through.
std::optional<CareerLimits> CareerScript::LimitsForMission(int missionNo, std::string_view levelDir) {
    if (missionNo < 0 || missionNo >= static_cast<int>(CommonDB::CareerMissions.size())) return std::nullopt;
    const std::string name = "Level" + std::to_string(CommonDB::CareerMissions[missionNo].SceneNo);
    const std::string dir = levelDir.empty() ? engine::AssetPath("levels") : std::string(levelDir);
    // A negative size means the file is not there; testing it first keeps LoadLevel from being
    // called for a level that does not exist.
    if (engine::fileops::SizeOf(dir + "/" + name + ".json") < 0) return std::nullopt;
    const LevelData level = LoadLevel(name, dir);
    return CareerLimits::ForLevel(level, FighterShapeCount(), static_cast<int>(GroundUnitTemplateNames().size()));
}
