#pragma once
// One subcommand of skylance-tool: the words that name it ("db", "check"), a
// usage line, and its entry point, which gets the arguments after those words.
#include <iosfwd>
#include <string>
#include <vector>

struct ToolIO {
    std::ostream& out;
    std::ostream& err;
};

struct ToolCommand {
    std::vector<std::string> words;
    std::string usage;  // the arguments after the words
    std::string summary;
    int (*run)(const std::vector<std::string>& args, ToolIO& io);
};

// Reads a whole file named on the command line; false when it cannot.
bool ReadToolFile(const std::string& path, std::string& out);

// Every subcommand, in the order the help lists them.
const std::vector<ToolCommand>& ToolCommands();

// Subcommand entry points (one file each).
int DbCheckCommand(const std::vector<std::string>& args, ToolIO& io);
int CipherEncryptCommand(const std::vector<std::string>& args, ToolIO& io);
int CipherDecryptCommand(const std::vector<std::string>& args, ToolIO& io);
int ProfileShowCommand(const std::vector<std::string>& args, ToolIO& io);
int RunDicCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CareerCheckCommand(const std::vector<std::string>& args, ToolIO& io);
int DicCheckCommand(const std::vector<std::string>& args, ToolIO& io);
