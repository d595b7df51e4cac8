// skylance-tool <command words> [arguments]: runs the subcommand whose words
// match the start of the command line.
#include <iostream>

#include "engine/base/Log.h"
#include "tool/ToolCommand.h"

namespace {
void PrintUsage(std::ostream& err) {
    err << "usage:\n";
    for (const auto& c : ToolCommands()) {
        err << "  skylance-tool";
        for (const auto& w : c.words) err << ' ' << w;
        err << ' ' << c.usage << "\n      " << c.summary << '\n';
    }
}

bool Matches(const ToolCommand& c, const std::vector<std::string>& args) {
    if (args.size() < c.words.size()) return false;
    for (std::size_t i = 0; i < c.words.size(); ++i)
        if (args[i] != c.words[i]) return false;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The game's log lines stay off the terminal; commands report what matters.
    engine::Log::SetEchoToStderr(false);
    ToolIO io{std::cout, std::cerr};
    for (const auto& c : ToolCommands()) {
        if (Matches(c, args)) return c.run({args.begin() + long(c.words.size()), args.end()}, io);
    }
    PrintUsage(std::cerr);
    return 2;
}
