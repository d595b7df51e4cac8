#pragma once
// The JSON object a run writes with --report: how the run went, plus members
// that subsystems contribute (each a JSON text, asked for when the report is written).
#include <functional>
#include <string>
#include <utility>
#include <vector>

class RunReport {
public:
    struct Basics {
        std::string mode;
        std::string scene;
        long long frames = 0;
        long long steps = 0;
        double gameTime = 0;
        double wallTime = 0;
    };

    // A subsystem's member: called at exit, returns a JSON value as text.
    static void AddMember(std::string name, std::function<std::string()> provider);
    static void ClearMembers();

    // The whole report as compact JSON text (errors/warnings come from the log counters).
    static std::string Build(const Basics& basics);
    static bool Write(const std::string& path, const Basics& basics);

private:
    static std::vector<std::pair<std::string, std::function<std::string()>>>& Members();
};
