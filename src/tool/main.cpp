// skylance-tool: the dictionary check on its own, until it joins the tool's
// command table.
#include <iostream>
#include <string>
#include <vector>

int RunDicCheck(const std::vector<std::string>& args);

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "dic" && args[1] == "check") return RunDicCheck({args.begin() + 2, args.end()});
    std::cerr << "usage: skylance-tool dic check FILE [--db FILE] [--layouts DIR]\n";
    return 2;
}
