// skylance-tool dic check FILE [--db FILE] [--layouts DIR] [--career FILE]:
// checks a dictionary file the way the game reads it, then its content, and
// with --db / --layouts / --career the keys that the database, the layouts and
// a career script use.
// Exit code: 0 clean, 1 problems (one line each on out), 2 bad arguments.
#include <filesystem>
#include <set>
#include <iostream>
#include <ostream>

#include "database/DicFile.h"
#include "database/DicLint.h"
#include "database/LangEnums.h"
#include "tool/ToolCommand.h"

namespace {

constexpr const char* kUsage = "usage: skylance-tool dic check FILE [--db FILE] [--layouts DIR] [--career FILE]\n";

// The "%key%" texts a career script uses: every token written whole as a key.
std::vector<std::string> CareerKeys(const std::string& script) {
    // The vector keeps the order of first use, and the set drops repeats, so a key used in ten
    // dialogs is returned once.
    std::vector<std::string> keys;
    std::set<std::string> seen;
    std::string token;
    // Runs one step past the end and supplies a line end there, so the last token is closed even
    // if the script does not finish with one.
    for (std::size_t i = 0; i <= script.size(); ++i) {
        const char c = i < script.size() ? script[i] : '\n';
        // Any of these characters ends a token. "DIALOG(%Hello%, 3)" splits into "DIALOG",
        // "%Hello%" and " 3", of which only the second is kept.
        if (c == ',' || c == '(' || c == ')' || c == '\n' || c == '$') {
            const auto b = token.find_first_not_of(" \t\r"), e = token.find_last_not_of(" \t\r");
            // A blank token leaves b at npos, which is tested first so that token[b] is not
            // reached. Requiring e > b + 1 demands at least one character between the signs: "%%"
            // has b 0 and e 1 and is refused, "%a%" has e 2 and passes.
            if (b != std::string::npos && e > b + 1 && token[b] == '%' && token[e] == '%' &&
                seen.insert(token.substr(b, e - b + 1)).second)
                keys.push_back(token.substr(b, e - b + 1));
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    return keys;
}
}  // namespace

// Problems are gathered through all the checks and printed together at the end. An input that
// cannot be read returns 1 at once, and the problems found up to then are not printed.
int RunDicCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file, dbFile, layoutsDir, careerFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) {
            dbFile = args[++i];
        } else if (args[i] == "--layouts" && i + 1 < args.size()) {
            layoutsDir = args[++i];
        } else if (args[i] == "--career" && i + 1 < args.size()) {
            careerFile = args[++i];
        } else if (file.empty() && !args[i].starts_with("--")) {
            file = args[i];
        } else {
            err << kUsage;
            return 2;
        }
    }
    if (file.empty()) {
        err << kUsage;
        return 2;
    }
    std::string text;
    if (!ReadToolFile(file, text)) {
        err << "cannot read " << file << '\n';
        return 1;
    }
    // "Dic{code}.txt": the code tells the writing direction.
    const std::string stem = std::filesystem::path(file).stem().string();
    // "Dicfa.txt" has the stem "Dicfa", and dropping three characters leaves the code "fa", which
    // is written right to left. A name without a known code leaves lang empty, so the file is
    // checked as left to right and not English.
    const auto lang = stem.starts_with("Dic") ? ParseLang(stem.substr(3)) : std::nullopt;
    const bool rtl = lang && (*lang == EnumLangs::fa || *lang == EnumLangs::ar);
    const bool english = lang && *lang == EnumLangs::en;

    std::vector<std::string> problems;
    const DicFileContent content = ParseDicFile(text);
    // A malformed file is not given up on; the checks below still run on what was parsed.
    if (!content.problem.empty()) problems.push_back("malformed: " + content.problem);
    if (content.lineCount > DicLineCount)
        problems.push_back("malformed: " + std::to_string(content.lineCount) + " lines; the game reads the first 5");
    for (auto& p : LintDicFile(content, rtl)) problems.push_back(std::move(p));
    // These three tables are checked against the keys listed by CodeKeys on every run, with no
    // option needed.
    for (DicLine t : {DicLine::DyTexts, DicLine::TutorialScripts, DicLine::CareerScripts})
        for (auto& p : MissingKeys(content, t, CodeKeys(t))) problems.push_back(std::move(p));

    if (!dbFile.empty()) {
        std::string db;
        if (!ReadToolFile(dbFile, db)) {
            err << "cannot read " << dbFile << '\n';
            return 1;
        }
        // An English database needs no English entries: a missing text shows as written.
        if (!english)
            for (auto& p : MissingKeys(content, DicLine::DBTexts, DbTranslatedTexts(db))) problems.push_back(std::move(p));
    }
    if (!careerFile.empty()) {
        std::string script;
        if (!ReadToolFile(careerFile, script)) {
            err << "cannot read " << careerFile << '\n';
            return 1;
        }
        // Career keys are looked up in the same table as the code's CareerScripts keys above, so a
        // key missing from both lists can be reported by each check.
        for (auto& p : MissingKeys(content, DicLine::CareerScripts, CareerKeys(script)))
            problems.push_back(std::move(p));
    }
    if (!layoutsDir.empty()) {
        std::error_code ec;
        std::vector<std::string> keys;
        // The error_code forms report a missing or unreadable folder through ec instead of
        // throwing. increment(ec) takes the place of ++ for the same reason.
        for (auto it = std::filesystem::recursive_directory_iterator(layoutsDir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::string layout;
            if (!it->is_regular_file() || !ReadToolFile(it->path().string(), layout)) continue;
            for (auto& k : LayoutKeys(layout)) keys.push_back(std::move(k));
        }
        // A failed step also ends the loop, so only ec tells a broken walk from a finished one.
        // Without this test, a partial key list would be checked as if it were whole.
        if (ec) {
            err << "cannot list " << layoutsDir << ": " << ec.message() << '\n';
            return 1;
        }
        // Keys from the whole folder tree are collected first and compared in a single call.
        for (auto& p : MissingKeys(content, DicLine::StTexts, keys)) problems.push_back(std::move(p));
    }

    for (const auto& p : problems) out << p << '\n';
    if (!problems.empty()) {
        out << problems.size() << " problem(s) in " << file << '\n';
        return 1;
    }
    std::size_t entries = 0;
    // A table can be absent, in which case it adds 0 instead of being dereferenced.
    for (const auto& t : content.tables) entries += t ? t->size() : 0;
    out << "ok: " << entries << " entries in " << file << '\n';
    return 0;
}

// Adapts the two-stream function to the signature that the command table requires.
int DicCheckCommand(const std::vector<std::string>& args, ToolIO& io) { return RunDicCheck(args, io.out, io.err); }
