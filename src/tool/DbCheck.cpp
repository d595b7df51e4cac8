// skylance-tool db check FILE: loads a database text with the game's own loader
// and the profile's check of the default client row.
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "database/CommonDB.h"
#include "database/DBRow.h"
#include "engine/base/Log.h"
#include "profile/GameClient.h"
#include "tool/ToolCommand.h"

// Returns 2 for bad arguments and 1 for an unreadable file, a failed load or a forced upgrade. The
// JSON report is written only after a successful load, so out stays empty in the other cases.
int DbCheckCommand(const std::vector<std::string>& args, ToolIO& io) {
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--build-version" && i + 1 < args.size()) {
            // The number goes straight into the game's own version field. This has to happen
            // before the load, whose outcome depends on how that version compares with the
            // database's MinVersion.
            if (!DBParseInt(args[++i], CommonDB::Game.Version)) {
                io.err << "--build-version needs an integer\n";
                return 2;
            }
        } else if (file.empty()) {
            file = args[i];
        } else {
            io.err << "usage: skylance-tool db check FILE [--build-version N]\n";
            return 2;
        }
    }
    if (file.empty()) {
        io.err << "usage: skylance-tool db check FILE [--build-version N]\n";
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        io.err << "cannot read " << file << '\n';
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    // Notices ("... Newer Version on Server") and warnings tell an author what
    // an older build will ignore.
    nlohmann::ordered_json notices = nlohmann::ordered_json::array();
    // Registered before the load so that its messages are caught. Lines of any level but Info are
    // kept; an Info line is kept only if it holds the phrase about a newer version. The lambda
    // holds notices by reference, so it must not outlive this function.
    int listener = engine::Log::AddListener([&](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info || line.find("Newer Version on Server") != std::string_view::npos)
            notices.push_back(std::string(line));
    });
    // Has to be set before TryLoadInfo, so that the loader can have the default client row checked
    // by the profile code.
    CommonDB::Game.ValidateDefaultClient = [](const std::string& row, std::string* error) {
        return GameClient::ValidateDefaultUserRow(row, error);
    };
    std::string error;
    CommonDB::LoadOutcome outcome = CommonDB::TryLoadInfo(text.str(), &error);
    // Removed ahead of the returns below, so no path leaves the log with a listener that refers to
    // a dead local.
    engine::Log::RemoveListener(listener);

    if (outcome == CommonDB::LoadOutcome::Failed) {
        io.err << error << '\n';
        return 1;
    }
    if (outcome == CommonDB::LoadOutcome::ForceUpgrade) {
        io.err << "Build version " << CommonDB::Game.Version << " is older than the database's MinVersion: forced upgrade\n";
        return 1;
    }
    // The ordered JSON type keeps insertion order, so sections print in the order of
    // SectionRowCounts and not alphabetically.
    nlohmann::ordered_json sections = nlohmann::ordered_json::object();
    for (const auto& s : CommonDB::SectionRowCounts) sections[s.Name] = s.Rows;
    nlohmann::ordered_json report = {{"sections", sections}, {"notices", notices}};
    io.out << report.dump(2) << '\n';
    return 0;
}
