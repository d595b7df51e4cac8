// The career script reader: what a good script becomes, every rule a bad one
// breaks (with its line), the shipped Career.txt, and the fallback to the
// built-in copy when a downloaded mission does not validate.
#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <string>
#include <vector>

#include "core/Cipher.h"
#include "database/CommonDB.h"
#include "engine/platform/MemoryStorage.h"
#include "engine/base/Log.h"
#include "flow/GameManager.h"
#include "missions/CareerScript.h"
#include "missions/CareerWorld.h"
#include "profile/GameClient.h"

namespace {

// Level-like limits: a plateau 300 high west of x = 0, sea level east of it.
CareerLimits TestLimits() {
    CareerLimits l;
    // There are more fighter rows than AI skins, and an air UID needs both, so 11 is the highest
    // that passes.
    l.FighterRows = 15;
    l.AISkins = 12;
    // The index is the ground UID and the value its skin. With six skins only 0 to 5 exist, so UID
    // 4 fails for its skin 9 and UID 5 fails for having no row.
    l.GroundSkins = {0, 1, 2, 3, 9};  // row 4's skin does not exist
    l.GroundSkinCount = 6;
    // Seventeen rows allow weapon ids 0 to 16, and -1 means no weapon.
    l.MissileRows = 17;
    l.MaxHitpoint = 9000;
    // Measured from the centre in both directions: 2501 and -3000 are both refused below.
    l.TerrainSize = 2500;
    l.MinAltitude = 250;
    l.MaxAltitude = 800;
    l.TerrainY = [](float x, float) { return x < 0.f ? 300.f : 0.f; };
    return l;
}

// A valid batch line from which the bad ones are made. It has 19 tokens because the commas inside
// the position count too, making its three coordinates separate tokens.
const char* kBatch = "(2, Air, 3, %n_raider%, abs, (500, 500, 0), 100, 120, 0, 5, 20, 10, 4, 12, 6, 20, 0.4)";

std::string Fight(const std::string& batch, const std::string& head = "KILL, %o%, -1, -1, False, 1") {
    return head + "\n" + batch + "\n";
}

CareerParse Parse(const std::string& text, int firstLine = 1) {
    return CareerScript::ParseMission(text, 1, firstLine, TestLimits());
}

TEST(CareerScriptParse, ReadsEveryCommandIntoItsTask) {
    const std::string text =
        "CHECKPOINT, 1\n"
        "  WAIT, 2.5  \r\n"
        "DIALOG, %obj%, Admiral, %msg%\n"
        "just a note, ignored\n"
        "\n"
        "MOVE, %go%, 90, -1, (400, 450, -200)\n"
        "DEFEND, %guard%, 60, 0.1, True, 2, (100, 0, 100)\n"
        "\n"
        "(3, Ground, 2, Site, relPnt, (10, 0, -10), 40, 300, -1, 5, 0, 20, -1, 8, -1, -1, 0.5)\n"
        "(1, Air, 0, Wing, relPlyr, (0, 20, 800), 0, 100, -1, -1, 5, 5, 0.1, 0, 0, 0, 1)\n"
        "CHECKPOINT, 2\n";
    // Numbering starts at 10, as for a mission further down a file, so every line expected below
    // is an offset from there.
    const CareerParse p = Parse(text, 10);
    ASSERT_TRUE(p.Mission) << (p.Errors.empty() ? "" : p.Errors[0].Text());
    const auto& t = p.Mission->Tasks;
    // Six command lines give six tasks. The note makes none, and the two batch lines belong to the
    // DEFEND above them.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].Command, CareerCommand::CHECKPOINT);
    EXPECT_EQ(t[0].Number, 1);
    EXPECT_FLOAT_EQ(t[1].Seconds, 2.5f);
    // The WAIT line was read despite its leading spaces and carriage return.
    EXPECT_EQ(t[1].Line, 11);
    EXPECT_EQ(t[2].Assistant, ASSISTANT::Admiral);
    EXPECT_EQ(t[2].Objective, "%obj%");
    EXPECT_EQ(t[2].Message, "%msg%");
    EXPECT_EQ(t[3].Line, 15);
    EXPECT_EQ(t[3].WayPoint, engine::Vec3(400, 450, -200));
    EXPECT_FLOAT_EQ(t[3].GoalTime, 90);
    EXPECT_FLOAT_EQ(t[3].SkipTime, -1);
    const CareerTask& d = t[4];
    EXPECT_EQ(d.Command, CareerCommand::DEFEND);
    EXPECT_TRUE(d.ClearAfterCountdown);
    ASSERT_EQ(d.Batches.size(), 2u);
    EXPECT_EQ(d.Batches[0].Line, 18);  // the blank line between is skipped
    EXPECT_EQ(d.Batches[0].Relative, RelativeTo::relPnt);
    // (100, 0, 100) + (10, 0, -10) = (110, 0, 90). The parser does this sum, so later code gets a
    // finished world position.
    EXPECT_EQ(d.Batches[0].Position, engine::Vec3(110, 0, 90));  // the reference point added
    EXPECT_EQ(d.Batches[0].Count, 3);
    EXPECT_EQ(d.Batches[0].MissileId, 5);
    EXPECT_EQ(d.Batches[1].Relative, RelativeTo::relPlyr);
    EXPECT_EQ(d.Batches[1].Position, engine::Vec3(0, 20, 800));  // offsets from the player, kept as written
    EXPECT_EQ(t[5].Number, 2);
}

TEST(CareerScriptParse, ClearFlagAndBooleansInAnyCase) {
    // The objective is empty here and still accepted, unlike the message of a DIALOG, which must
    // have text.
    const CareerParse p = Parse(Fight(kBatch, "KILL, , -1, 20, tRUE, 1"));
    ASSERT_TRUE(p.Mission);
    EXPECT_TRUE(p.Mission->Tasks[0].ClearAfterCountdown);
    EXPECT_FLOAT_EQ(p.Mission->Tasks[0].SkipTime, 20);
}

struct BadCase {
    const char* name;
    std::string text;
    int line;
    const char* rule;  // a part of the message
};

// Swaps the first match only, so `from` needs enough of its neighbours to be unique: "120, 0, 5"
// picks the turret id where "0" alone would hit the position. Text that is not in kBatch makes
// replace throw.
std::string B(const std::string& from, const std::string& to) {
    std::string s = kBatch;
    s.replace(s.find(from), from.size(), to);
    return s;
}

const std::vector<BadCase>& BadCases() {
    static const std::vector<BadCase> cases = {
        {"no task", "just words\n\n", 1, "has no task"},
        {"checkpoint tokens", "CHECKPOINT, 1, 2\n", 1, "CHECKPOINT needs 2 tokens, found 3"},
        {"wait tokens", "WAIT\n", 1, "WAIT needs 2 tokens, found 1"},
        {"dialog tokens", "DIALOG, %o%, Girl, Hello, pilot\n", 1, "DIALOG needs 4 tokens"},
        {"move tokens", "MOVE, %o%, -1, -1, (1, 450)\n", 1, "MOVE needs 7 tokens, found 6"},
        {"kill tokens", "KILL, %o%, -1, -1, False, 1, 5\n" + std::string(kBatch) + "\n", 1,
         "KILL needs 6 tokens, or 9 with the relPnt reference point, found 7"},
        {"relPnt without point", Fight(B("abs", "relPnt")), 2, "needs the fight's reference point"},
        {"batch line missing", "WAIT, 1\nKILL, %o%, -1, -1, False, 2\n" + std::string(kBatch) + "\n\n", 2,
         "announces 2 batch lines, 1 follow"},
        {"batch tokens", Fight("(2, Air, 3, x, abs, (500, 500, 0), 100, 120, 0, 5, 20, 10, 4, 12, 6, 20)"), 2,
         "a batch line needs 19 tokens, found 18"},
        {"not a number", "WAIT, soon\n", 1, "wait 'soon' is not a finite number"},
        {"infinite", "WAIT, inf\n", 1, "is not a finite number"},
        {"unbounded wait", "WAIT, 100000\n", 1, "wait 100000 is outside 0..3600"},
        {"negative wait", "WAIT, -1\n", 1, "outside 0..3600"},
        {"not an integer", "CHECKPOINT, 1.5\n", 1, "checkpoint '1.5' is not an integer"},
        {"not a boolean", Fight(kBatch, "KILL, %o%, -1, -1, maybe, 1"), 1, "clear flag 'maybe' is not True or False"},
        {"assistant", "DIALOG, %o%, Captain, %m%\n", 1, "ASSISTANT 'Captain'"},
        {"assistant case", "DIALOG, %o%, girl, %m%\n", 1, "ASSISTANT 'girl'"},
        {"relative", Fight(B("abs", "absolute")), 2, "RelativeTo 'absolute'"},
        {"media", Fight(B("Air", "air")), 2, "Media 'air' is not exactly Air or Ground"},
        {"air units per fight",
         Fight("(40, Air, 3, x, abs, (500, 500, 0), 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 0)\n" + std::string(kBatch),
               "KILL, %o%, -1, -1, False, 2"),
         1, "the fight has 42 air units, at most 40 fit"},
        {"ground units per fight",
         Fight("(15, Ground, 1, x, abs, (500, 0, 0), 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 0)\n"
               "(6, Ground, 1, x, abs, (500, 0, 0), 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 0)",
               "DEFEND, %o%, -1, -1, False, 2"),
         1, "the fight has 21 ground units, at most 20 fit"},
        {"air uid past skins", Fight(B("Air, 3,", "Air, 12,")), 2, "air UID 12 has no fighter row or AI skin"},
        {"negative uid", Fight(B("Air, 3,", "Air, -1,")), 2, "UID -1 is outside"},
        {"ground uid no row", Fight(B("Air, 3,", "Ground, 5,")), 2, "ground UID 5 has no ground-unit row"},
        {"ground uid no skin", Fight(B("Air, 3,", "Ground, 4,")), 2, "ground UID 4 has no skin (skin 9)"},
        {"turret id", Fight(B("120, 0, 5", "120, 17, 5")), 2, "TurretId 17 is outside -1..16"},
        {"missile id", Fight(B("120, 0, 5", "120, 0, -2")), 2, "MissileId -2 is outside -1..16"},
        {"hp zero", Fight(B("100, 120,", "100, 0,")), 2, "HP must be positive"},
        {"hp capped", Fight(B("100, 120,", "100, 9001,")), 2, "HP 9001 is outside 0..9000"},
        {"hp nan", Fight(B("100, 120,", "100, nan,")), 2, "HP 'nan' is not a finite number"},
        {"gun interval", Fight(B("20, 10, 4, 12", "20, 10, 0.4, 12")), 2, "TurretIntrvl 0.4 is below 0.5 s"},
        {"missile interval", Fight(B("20, 10, 4, 12", "20, 10, 4, 0")), 2, "MslIntrvl 0 is below 0.5 s"},
        {"flare interval", Fight(B("6, 20, 0.4", "0.1, 20, 0.4")), 2, "AAIntrvl 0.1 is below 0.5 s"},
        {"difficulty", Fight(B("20, 0.4)", "20, 1.5)")), 2, "AIDifficulty 1.5 is outside 0..1"},
        {"spread", Fight(B("0), 100,", "0), 5000,")), 2, "SpreadDist 5000 is outside 0..1000"},
        {"air outside area", Fight(B("(500, 500, 0)", "(2600, 500, 0)")), 2, "outside the playing area"},
        {"air under terrain", Fight(B("(500, 500, 0)", "(-500, 250, 0)")), 2,
         "air position height 250 is not above the terrain (300)"},
        {"air over ceiling", Fight(B("(500, 500, 0)", "(500, 900, 0)")), 2, "above the ceiling 800"},
        {"ground outside area", Fight(B("Air, 3, %n_raider%, abs, (500", "Ground, 1, %n_raider%, abs, (-3000")), 2,
         "ground position (-3000, 0) is outside the playing area"},
        {"relPnt outside",
         Fight(B("abs, (500, 500, 0)", "relPnt, (500, 500, 0)"), "KILL, %o%, -1, -1, False, 1, 2200, 0, 0"), 2,
         "outside the playing area"},
        {"waypoint under terrain", "MOVE, %o%, -1, -1, (-100, 200, 0)\n", 1,
         "waypoint height 200 is not above the terrain"},
        {"waypoint outside", "MOVE, %o%, -1, -1, (0, 400, 2501)\n", 1, "waypoint (0, 2501) is outside"},
        {"checkpoint zero", "CHECKPOINT, 0\n", 1, "checkpoint 0 is outside 1..1000"},
        {"checkpoint repeats", "CHECKPOINT, 1\nWAIT, 1\nCHECKPOINT, 1\n", 3, "checkpoint 1 does not follow 1"},
        {"checkpoint falls", "CHECKPOINT, 3\nCHECKPOINT, 2\n", 2, "checkpoint 2 does not follow 3"},
        {"empty message", "DIALOG, %o%, Girl, \n", 1, "message is empty"},
        {"control character", "DIALOG, %o%, Girl, a\tb\n", 1, "control character"},
        {"direction override",
         "DIALOG, %o%, Girl, a\xE2\x80\xAE"
         "b\n",
         1, "control character"},
        {"not utf8", "DIALOG, %o%, Girl, \xC3\x28\n", 1, "is not valid UTF-8"},
        {"long text", "DIALOG, %o%, Girl, " + std::string(401, 'x') + "\n", 1, "longer than 400 bytes"},
        {"goal unbounded", "MOVE, %o%, 1e9, -1, (0, 400, 0)\n", 1, "goal time 1e9 is outside"},
    };
    return cases;
}

TEST(CareerScriptParse, EveryBrokenRuleNamesItsLine) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        const CareerParse p = Parse(c.text);
        EXPECT_FALSE(p.Mission);
        bool found = false;
        // One text may break several rules, so the wanted error can stand anywhere in the list.
        for (const CareerError& e : p.Errors)
            found = found || (e.Line == c.line && e.Rule.find(c.rule) != std::string::npos);
        // Gathers all that the parser reported, so a failing case shows what came instead of the
        // wanted rule.
        std::string all;
        for (const CareerError& e : p.Errors) all += e.Text() + "\n";
        EXPECT_TRUE(found) << "wanted line " << c.line << ": " << c.rule << "\ngot:\n" << all;
    }
}

TEST(CareerScriptParse, WeaponIntervalsMatterOnlyForWeaponsThatExist) {
    // No gun, no missile, no flares, no evasion: zero intervals are fine.
    const CareerParse p = Parse(Fight("(1, Air, 0, x, abs, (500, 500, 0), 0, 50, -1, -1, 10, 1, 0, 0, 0, -1, 0.1)"));
    // Both weapon ids are -1, so the zero intervals after them are not held to the 0.5 s minimum
    // that the bad cases above run into.
    EXPECT_TRUE(p.Mission) << (p.Errors.empty() ? "" : p.Errors[0].Text());
}

TEST(CareerScriptParse, FightLimitsCountPerMedium) {
    // 40 air and 20 ground fit in one fight together.
    const CareerParse p = Parse(
        Fight("(40, Air, 3, x, abs, (500, 500, 0), 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 0)\n"
              "(20, Ground, 1, x, abs, (500, 0, 0), 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 0)",
              "KILL, %o%, -1, -1, False, 2"));
    // Both media are exactly at their limit, 60 units in all. One ground unit more is refused in
    // the table above.
    EXPECT_TRUE(p.Mission) << (p.Errors.empty() ? "" : p.Errors[0].Text());
}

TEST(CareerScriptFile, SplitsAtDollarsAndNumbersFileLines) {
    const CareerPieces p = CareerScript::Split("Missions$\nWAIT, 1\n$\n\nWAIT, 2\nWAIT, 3$\n");
    ASSERT_EQ(p.Count(), 3);  // the trailing "$" adds no piece
    EXPECT_EQ(p.FirstLine, (std::vector<int>{1, 1, 3}));
    const CareerParse second = CareerScript::ParseMission(p.Texts[2], 2, p.FirstLine[2], TestLimits());
    ASSERT_TRUE(second.Mission);
    EXPECT_EQ(second.Mission->Tasks[0].Line, 5);
    EXPECT_EQ(second.Mission->Tasks[1].Line, 6);
    EXPECT_TRUE(CareerScript::CheckFile(p).empty());
    EXPECT_FALSE(CareerScript::CheckFile(CareerScript::Split("")).empty());
    EXPECT_FALSE(CareerScript::CheckFile(CareerScript::Split("Missions$")).empty());
    // A file is refused when it is empty, when no mission follows the heading, or when the first
    // piece is not the heading. This last text does hold a readable WAIT, so the heading alone
    // condemns it.
    EXPECT_FALSE(CareerScript::CheckFile(CareerScript::Split("<html>$WAIT, 1$")).empty());
}

TEST(CareerScriptFile, OffersOnlyMissionsWithAScriptAndARow) {
    // The smaller of pieces and rows counts, less one because entry 0 is no mission: min(13, 16) -
    // 1 = 12.
    EXPECT_EQ(CareerScript::OfferedMissions(13, 16), 12);
    EXPECT_EQ(CareerScript::OfferedMissions(20, 5), 4);
    // The same sum would give 199, but the number offered stops at 84.
    EXPECT_EQ(CareerScript::OfferedMissions(200, 200), 84);
    // With no pieces the answer is 0, not -1.
    EXPECT_EQ(CareerScript::OfferedMissions(0, 16), 0);
}

TEST(CareerScriptFile, ResumeOnlyFromACheckpointTheScriptHas) {
    const CareerParse p = Parse("CHECKPOINT, 1\nWAIT, 1\nCHECKPOINT, 3\n");
    ASSERT_TRUE(p.Mission);
    EXPECT_EQ(p.Mission->ResumeCheckPoint(3), 3);
    // The number must match exactly. Checkpoint 2 lies between 1 and 3, yet it gives 0, a start
    // from the top, and not the nearest one.
    EXPECT_EQ(p.Mission->ResumeCheckPoint(2), 0);
    EXPECT_EQ(p.Mission->ResumeCheckPoint(0), 0);
}

class CareerLoadTest : public ::testing::Test {
protected:
    // These tests load broken scripts on purpose, so log lines are kept off the test output.
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    // The message of mission 2 names its source, so a test can tell which copy was played.
    const std::string good_ = "Missions$\nWAIT, 1\n$\nDIALOG, , Girl, built-in\n$";
};

TEST_F(CareerLoadTest, AnInvalidDownloadFallsBackToTheBuiltInMission) {
    // Differs from the good file only in mission 2, whose DIALOG has three tokens instead of four.
    const std::string damaged = "Missions$\nWAIT, 1\n$\nDIALOG, , Girl\n$";
    const CareerLoad l = CareerScript::LoadMission(2, damaged, good_, false, TestLimits());
    ASSERT_TRUE(l.Mission);
    EXPECT_EQ(l.Source, CareerSource::BuiltIn);
    EXPECT_EQ(l.Mission->Tasks[0].Message, "built-in");
    ASSERT_FALSE(l.Errors.empty());
    EXPECT_EQ(l.Errors[0].Line, 4);
}

TEST_F(CareerLoadTest, AnEmptyDownloadIsNoFreeVictory) {
    // Three downloads without a single task: no text at all, pieces holding only blank lines, and
    // unreadable bytes.
    for (const std::string& download : {std::string(), std::string("Missions$\n$\n\n$"), std::string("\x01\x02$")}) {
        const CareerLoad withBuiltIn = CareerScript::LoadMission(1, download, good_, false, TestLimits());
        ASSERT_TRUE(withBuiltIn.Mission);
        EXPECT_EQ(withBuiltIn.Source, CareerSource::BuiltIn);
        // Without a built-in copy the result is no mission at all. A mission with no tasks must
        // not come back, as the runner gives victory once no line is left.
        const CareerLoad alone = CareerScript::LoadMission(1, download, std::nullopt, false, TestLimits());
        EXPECT_FALSE(alone.Mission);
        EXPECT_EQ(alone.Source, CareerSource::None);
    }
}

TEST_F(CareerLoadTest, SourcesInOrder) {
    const std::string download = "Missions$\nWAIT, 7\n$";
    const CareerLoad fromServer = CareerScript::LoadMission(1, download, good_, false, TestLimits());
    ASSERT_TRUE(fromServer.Mission);
    EXPECT_EQ(fromServer.Source, CareerSource::Downloaded);
    // The download waits 7 seconds and the built-in copy 1, so this value shows which one was
    // read.
    EXPECT_FLOAT_EQ(fromServer.Mission->Tasks[0].Seconds, 7);
    const CareerLoad local = CareerScript::LoadMission(1, download, good_, true, TestLimits());
    // The flag makes the built-in copy win although the download is valid.
    EXPECT_EQ(local.Source, CareerSource::BuiltIn);
    // A mission number the download lacks comes from the built-in copy; one neither has ends in the hangar.
    EXPECT_EQ(CareerScript::LoadMission(2, download, good_, false, TestLimits()).Source, CareerSource::BuiltIn);
    EXPECT_EQ(CareerScript::LoadMission(3, download, good_, false, TestLimits()).Source, CareerSource::None);
    // Both files do have a piece 0, but that is the heading, so number 0 is never loaded as a
    // mission.
    EXPECT_EQ(CareerScript::LoadMission(0, download, good_, false, TestLimits()).Source, CareerSource::None);
}

TEST(CareerShipped, EveryMissionOfOurScriptValidatesAgainstItsLevel) {
    engine::Log::SetEchoToStderr(false);
    std::string error;
    // The tables must be loaded first: the checks below compare the script with CareerMissions and
    // read each mission's scene and weather there.
    ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
    const auto file = CareerScript::BuiltInFile();
    ASSERT_TRUE(file);
    const CareerPieces pieces = CareerScript::Split(*file);
    EXPECT_TRUE(CareerScript::CheckFile(pieces).empty());
    ASSERT_GE(pieces.Count(), 11);  // the tutorial's piece and at least ten missions
    // Piece k is played with row k, so a script longer than the table would make the loop below
    // read past its end.
    EXPECT_LE(pieces.Count(), static_cast<int>(CommonDB::CareerMissions.size()));
    std::set<int> scenes;
    std::set<WeatherCondition> weathers;
    // Starts at 1 because piece 0 holds the heading, not a mission.
    for (int k = 1; k < pieces.Count(); ++k) {
        SCOPED_TRACE("mission " + std::to_string(k));
        const auto limits = CareerScript::LimitsForMission(k);
        ASSERT_TRUE(limits);
        const CareerParse p = CareerScript::ParseMission(pieces.Texts[k], k, pieces.FirstLine[k], *limits);
        // The message is built only when the check fails, so Errors[0] is not touched for a good
        // mission.
        ASSERT_TRUE(p.Mission) << p.Errors[0].Text();
        bool fight = false, dialog = false;
        for (const CareerTask& t : p.Mission->Tasks) {
            fight = fight || t.Command == CareerCommand::KILL;
            dialog = dialog || t.Command == CareerCommand::DIALOG;
        }
        // Only a KILL counts as a fight here; a mission that has nothing but DEFEND would fail.
        EXPECT_TRUE(fight && dialog);
        scenes.insert(CommonDB::CareerMissions[k].SceneNo);
        weathers.insert(CommonDB::CareerMissions[k].Weather);
    }
    // Sets drop repeats, so these count different scenes and weathers over all missions together.
    // Changing one mission's row can fail this even when its script is valid.
    EXPECT_EQ(scenes.size(), 7u);
    EXPECT_EQ(weathers.size(), 3u);
    // The tables are static and shared by all tests in the program, so they are emptied again at
    // the end.
    CommonDB::Reset();
}

// A download is judged as a whole before it is kept: one broken mission
// refuses the file, so the stored copy stays.
TEST(CareerDownload, AWholeFileIsKeptOnlyWhenEveryMissionValidates) {
    engine::Log::SetEchoToStderr(false);
    std::string error;
    ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
    const auto shipped = CareerScript::BuiltInFile();
    ASSERT_TRUE(shipped);
    // Returns the shipped script with the first match replaced. If the text is not found the test
    // fails at once, as the case would otherwise judge an unchanged script. EXPECT is used because
    // a lambda that returns a value cannot hold a fatal ASSERT.
    const auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = *shipped;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string file;
        bool kept;
    };
    // Each edited case differs from the shipped script in one place, so that change alone decides.
    // The last one shows that a line with an unknown first word is passed over like a note and
    // does not refuse the file.
    const Case cases[] = {
        {"the shipped script", *shipped, true},
        {"an empty answer", "", false},
        {"no mission", "Missions$\n$", false},
        {"an error page", "<html><body>502 Bad Gateway</body></html>", false},
        {"cut inside a fight", shipped->substr(0, shipped->find("(2, Air, 0, %n_raider%") + 10), false},
        {"a fighter row that does not exist", edit("(3, Air, 3, %n_interceptor%", "(3, Air, 99, %n_interceptor%"),
         false},
        {"a hit point that is no number", edit("150, 60, 0, -1, 20", "150, nan, 0, -1, 20"), false},
        {"a medium by another name", edit("(3, Air, 2, %n_raider%", "(3, air, 2, %n_raider%"), false},
        {"a waypoint under the ground", edit("(900, 500, -200)", "(900, -500, -200)"), false},
        {"an unknown word is ignored", edit("CHECKPOINT, 1\n", "CHECKPOINT, 1\nLATERWORD, 3\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list means the file may be kept, so one error in any mission is enough to
        // refuse it.
        const std::vector<CareerError> errors = CareerScript::CheckDownload(c.file);
        EXPECT_EQ(errors.empty(), c.kept) << (errors.empty() ? std::string() : errors.front().Text());
    }
    CommonDB::Reset();
}

TEST(CareerDownload, TheStoredCopyIsReadThroughTheCipher) {
    engine::Log::SetEchoToStderr(false);
    engine::MemoryStorage store;
    EXPECT_FALSE(CareerScript::StoredFile(&store)) << "nothing stored";
    // No storage at all is treated like an empty one: there is no stored script, and the caller
    // needs no check of its own.
    EXPECT_FALSE(CareerScript::StoredFile(nullptr));
    const std::string script = "Missions$\nWAIT, 1\n$";
    const auto enc = Cipher::Encrypt(script);
    ASSERT_TRUE(enc);
    // The name must be the one StoredFile looks up, and the text must be encrypted before it is
    // written.
    ASSERT_TRUE(store.WriteText("Career.txt", *enc));
    // value_or turns a missing result into a plain mismatch, so the test fails with a readable
    // message.
    EXPECT_EQ(CareerScript::StoredFile(&store).value_or("?"), script);
    // A copy that does not decrypt is no script (the built-in one is played).
    ASSERT_TRUE(store.WriteText("Career.txt", script));
    // This write replaced the encrypted copy with plain text, so a script that would parse well is
    // still refused for not decrypting.
    EXPECT_FALSE(CareerScript::StoredFile(&store));
}

}  // namespace

namespace {
// Dialogue names the player by the profile's own name, never the server's
// user name (which is "-" before an account exists).
TEST(CareerWorldNames, ThePlayerIsCalledByTheProfileName) {
    // FillNames takes the name from this global client, so it must exist before the first call.
    GameManager::Client = std::make_unique<GameClient>();
    GameManager::Client->name = "Ace 7";
    EXPECT_EQ(CareerWorld::FillNames("Welcome, #PLAYERNAME#!"), "Welcome, Ace 7!");
    // With the client gone, only the marker is removed and the text around it stays, so a line of
    // dialogue can be shown without a profile.
    GameManager::Client.reset();
    EXPECT_EQ(CareerWorld::FillNames("Welcome, #PLAYERNAME#!"), "Welcome, !") << "no profile: no name";
}
}  // namespace
