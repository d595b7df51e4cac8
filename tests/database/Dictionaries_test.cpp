// The shipped dictionaries: complete, well formed, and written in logical
// order (a display-form text in the file would be shaped a second time).
#include <fstream>
#include <set>
#include <sstream>

#include "LocFixture.h"
#include "database/DicLint.h"
#include "engine/text/Utf32.h"

namespace {
// Binary mode keeps the bytes and line ends exactly as stored. A file that can't be opened gives
// an empty string, not an error.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(SKYLANCE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A multiset ignores order but keeps counts. A translation may move its placeholders around, yet
// using one twice where the other language uses it once makes the two sets differ.
std::multiset<std::string> Placeholders(const std::string& text) {
    auto list = DicPlaceholders(text);
    return {list.begin(), list.end()};
}

const char* kTutorialKeys[] = {"%tut_1%", "%tut_1.1%", "%tut_2%", "%tut_2.1%", "%tut_2.2%",
                               "%tut_3%", "%tut_4%",   "%tut_5%", "%tut_6%",   "%tut_7%",
                               "%tut_8%", "%tut_obj_1%", "%tut_obj_2%", "%tut_obj_3%", "%tut_obj_4%"};
const char* kCareerNames[] = {"%david_name%", "%ground_name%", "%kevil_name%", "%admiral_name%"};

using DictionariesTest = LocFixture;
}  // namespace

// The problem checks are fatal because the loops below dereference the parsed tables, which need a
// successful parse.
TEST_F(DictionariesTest, BothLanguagesAreCompleteAndAgree) {
    DicFileContent fa = ParseDicFile(ReadData("Dicfa.txt"));
    DicFileContent en = ParseDicFile(ReadData("Dicen.txt"));
    ASSERT_EQ(fa.problem, "");
    ASSERT_EQ(en.problem, "");
    EXPECT_EQ(fa.lineCount, 5);
    EXPECT_EQ(en.lineCount, 5);

    for (const DicFileContent* file : {&fa, &en}) {
        for (int t = 0; t < DicLineCount; ++t) {
            // The set is created anew for each table, so a name may appear in two tables but not
            // twice in one.
            std::set<std::string> names;
            for (const auto& e : *file->tables[t]) {
                EXPECT_TRUE(names.insert(e.Name).second) << "duplicate " << e.Name;
                // Value is already unescaped from JSON. A line break must be stored as a backslash
                // followed by n, which takes two backslashes in the file, so a real line feed here
                // means one was left out.
                EXPECT_EQ(e.Value.find('\n'), std::string::npos) << e.Name << ": write a line break as \\\\n";
                EXPECT_FALSE(engine::RtlShaper::IsDisplayForm(e.Value)) << e.Name << " is already shaped";
            }
        }
    }
    // emplace ignores a name that is already present, so the first entry of a duplicate wins, as
    // it does in the GameDic lookups.
    auto table = [](const DicFileContent& f, DicLine l) {
        std::map<std::string, std::string> m;
        for (const auto& e : *f.tables[static_cast<int>(l)]) m.emplace(e.Name, e.Value);
        return m;
    };
    // DBTexts is left out of this comparison and is covered by the size check and the lint calls
    // further down.
    for (DicLine l : {DicLine::StTexts, DicLine::DyTexts, DicLine::TutorialScripts, DicLine::CareerScripts}) {
        auto f = table(fa, l), e = table(en, l);
        for (const auto& [name, value] : f) {
            // This check must stop the test, because e[name] below would insert an empty entry for
            // a missing name and change the size compared after the loop.
            ASSERT_TRUE(e.count(name)) << name << " has no English text";
            EXPECT_FALSE(value.empty()) << name;
            EXPECT_FALSE(e[name].empty()) << name;
            EXPECT_EQ(Placeholders(value), Placeholders(e[name])) << name;
        }
        // The loop has shown that every Persian name exists in English. Equal sizes then prove
        // that English has no additional names.
        EXPECT_EQ(f.size(), e.size()) << DicLineName(l);
    }
    auto dy = table(fa, DicLine::DyTexts);
    // Every value of the Dic enum needs an entry in DyTexts, so adding an enum value without its
    // text fails here.
    for (int i = 0; i < DicCount; ++i) EXPECT_TRUE(dy.count(DicKey(static_cast<Dic>(i)))) << DicKey(static_cast<Dic>(i));
    EXPECT_EQ(dy["%rank_icon%"], table(en, DicLine::DyTexts)["%rank_icon%"]);
    EXPECT_EQ(dy["%pilot_av%"], table(en, DicLine::DyTexts)["%pilot_av%"]);
    auto tut = table(fa, DicLine::TutorialScripts);
    for (const char* k : kTutorialKeys) EXPECT_TRUE(tut.count(k)) << k;
    auto car = table(fa, DicLine::CareerScripts);
    for (const char* k : kCareerNames) EXPECT_TRUE(car.count(k)) << k;
    EXPECT_GT(table(fa, DicLine::DBTexts).size(), 80u);
    EXPECT_EQ(LintDicFile(fa, true), std::vector<std::string>{});
    EXPECT_EQ(LintDicFile(en, false), std::vector<std::string>{});
}

TEST_F(DictionariesTest, LintFindsWhatTheLoaderAccepts) {
    // Each of %a% to %d% carries one flaw. In %b% the C++ literal yields a JSON \n, which parses
    // to a real line feed. The value of %c% uses Arabic presentation forms. %e% resembles %d% but
    // opens with the right-to-left mark U+200F and has a word between its placeholders, so it
    // passes.
    DicFileContent c = ParseDicFile(
        "[]\n"
        "[{\"Name\":\"%a%\",\"Value\":\"x\"},{\"Name\":\"%a%\",\"Value\":\"y\"},"
        "{\"Name\":\"%b%\",\"Value\":\"\u062e\\n\"},"
        "{\"Name\":\"%c%\",\"Value\":\"\ufee1\ufefc\ufeb3\"},"
        "{\"Name\":\"%d%\",\"Value\":\"#PLAYERNAME#\u060c #PILOTNAME# \u0645\"},"
        "{\"Name\":\"%e%\",\"Value\":\"\u200f#PLAYERNAME#\u060c \u0645\u0646 #PILOTNAME# \u0645\"}]\n"
        "[]\n[]\n[]\n");
    ASSERT_EQ(c.problem, "");
    const auto problems = LintDicFile(c, true);
    auto has = [&](const std::string& part) {
        for (const auto& p : problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("DyTexts %a%: duplicate"));
    EXPECT_TRUE(has("DyTexts %b%: a raw line feed"));
    EXPECT_TRUE(has("DyTexts %c%: the value is already in display form"));
    EXPECT_TRUE(has("DyTexts %d%: placeholders read in the wrong order"));
    EXPECT_FALSE(has("%e%"));
    // Together with the four matches above, a total of four proves that each flaw is reported once
    // and nothing else is.
    EXPECT_EQ(problems.size(), 4u);
}

TEST_F(DictionariesTest, PersianLoadsShapedAndReadsRightToLeft) {
    ASSERT_TRUE(GameDic::Init(&store));
    ASSERT_TRUE(GameDic::RightToLeft());
    EXPECT_EQ(GameDic::tr(Dic::sys_ok), engine::RtlShaper::Shape("تأیید", true, false));
    EXPECT_EQ(GameDic::db("Peregrine"), engine::RtlShaper::Shape("شاهین", true, false));
    // Sprite-name formats are the same in every language and stay Latin.
    EXPECT_EQ(GameDic::Format(GameDic::tr(Dic::rank_icon), {"3"}), "icon rank 3");
    // A placeholder at the start of a Persian line: the line still reads right
    // to left, so the name lands at the right-hand end.
    const std::string msg = GameDic::careerScript("%m1_d1%");
    // Shaped text is stored in display order, so the right-hand end of the line is the end of the
    // string. The last occurrence of the name must finish exactly there.
    EXPECT_EQ(msg.rfind("#PLAYERNAME#"), msg.size() - std::string("#PLAYERNAME#").size());
    EXPECT_EQ(engine::RtlShaper::DisplayFormInputs(), 0u);
}

TEST_F(DictionariesTest, CheckFindsKeysTheDatabaseAndLayoutsUse) {
    const std::string db =
        "notes before the first header\n"
        "#Fighters\nUID,Name,Speed\n0, Kestrel ,1\n1,Zephyr,2\n\n"
        "#Operations\nUID,Name,Description\n0,Campaign,Fly the story\n"
        "#Fighters\nUID,Name\n0,Ignored second copy\n"
        "#Tip Of The Day\nTip\n  Turn tighter.  \n"
        "#Missiles\nUID,Name\n";
    // Text before the first header, the number columns, the second Fighters section and the
    // section without rows add nothing. Names and tips come back trimmed, in section order.
    EXPECT_EQ(DbTranslatedTexts(db),
              (std::vector<std::string>{"Kestrel", "Zephyr", "Campaign", "Fly the story", "Turn tighter."}));
    // A key may be followed by other text, as in %play%$DIR. The span between the percent signs in
    // "50% off 20%" contains spaces and "%%" has nothing inside, so neither counts.
    EXPECT_EQ(LayoutKeys(R"({"text":"%play%$DIR","b":"%tut_2.1%","c":"50% off 20%","d":"%%"})"),
              (std::vector<std::string>{"%play%", "%tut_2.1%"}));

    DicFileContent c = ParseDicFile(
        "[{\"Name\":\"%play%\",\"Value\":\"\"}]\n[]\n[{\"Name\":\"Kestrel\",\"Value\":\"\"},"
        "{\"Name\":\"Zephyr\",\"Value\":\"z\"}]\n[]\n[]\n");
    EXPECT_EQ(MissingKeys(c, DicLine::StTexts, {"%play%", "%back%"}),
              (std::vector<std::string>{"StTexts %back%: missing"}));  // an empty static text is allowed
    EXPECT_EQ(MissingKeys(c, DicLine::DBTexts, {"Kestrel", "Zephyr", "Campaign"}),
              (std::vector<std::string>{"DBTexts Kestrel: empty", "DBTexts Campaign: missing"}));
    // The DyTexts line of this sample is empty, so every key the code uses is reported and the
    // count equals the whole enum.
    EXPECT_EQ(MissingKeys(c, DicLine::DyTexts, CodeKeys(DicLine::DyTexts)).size(), std::size_t(DicCount));
}
