#include "tool/ToolCommand.h"

const std::vector<ToolCommand>& ToolCommands() {
    static const std::vector<ToolCommand> commands = {
        {{"db", "check"},
         "FILE [--build-version N]",
         "load a database text as the game does; print the row count of every section as JSON",
         DbCheckCommand},
    };
    return commands;
}
