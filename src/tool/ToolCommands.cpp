/*
 * Holds the table that links each subcommand's words to its help text and entry point, and the
 * file reader that the career and dictionary checks share. A command's run pointer receives only
 * the arguments after its words.
 */
#include "tool/ToolCommand.h"

#include <fstream>
#include <ostream>
#include <sstream>

const std::vector<ToolCommand>& ToolCommands() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. Row order is the help order.
    static const std::vector<ToolCommand> commands = {
        {{"db", "check"},
         "FILE [--build-version N]",
         "load a database text as the game does; print the row count of every section as JSON",
         DbCheckCommand},
        {{"cipher", "encrypt"},
         "[--pass-file F] < plain",
         "encrypt standard input with the game's cipher",
         CipherEncryptCommand},
        {{"cipher", "decrypt"},
         "[--pass-file F] < cipher",
         "decrypt standard input with the game's cipher",
         CipherDecryptCommand},
        {{"profile", "show"},
         "--data-dir DIR",
         "print the stored profile of a data folder, decrypted, as JSON",
         ProfileShowCommand},
        {{"dic", "check"},
         "FILE [--db FILE] [--layouts DIR] [--career FILE]",
         "check a dictionary file: malformed lines, duplicate names, and keys used but missing",
         DicCheckCommand},
        {{"career", "check"},
         "FILE [--db FILE] [--levels DIR]",
         "check a career script with the game's parser against the database and levels; one line per mission",
         CareerCheckCommand},
    };
    return commands;
}

bool ReadToolFile(const std::string& path, std::string& out) {
    // Binary mode keeps "\r\n" as it stands in the file. If opening fails, out is left untouched;
    // an empty file succeeds and gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}
