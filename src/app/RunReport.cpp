/*
 * Turns a run's basic figures and the members registered by other code into one line of compact
 * JSON on disk. Providers wait in a shared list and run only when Build reaches them, so whatever
 * they capture must live until then.
 */
#include "app/RunReport.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"

std::vector<std::pair<std::string, std::function<std::string()>>>& RunReport::Members() {
    // Created on the first call, so a member can be added even during static initialisation.
    static std::vector<std::pair<std::string, std::function<std::string()>>> members;
    return members;
}

void RunReport::AddMember(std::string name, std::function<std::string()> provider) {
    // A repeated name swaps the provider and keeps its place in the report.
    for (auto& m : Members()) {
        if (m.first == name) {
            m.second = std::move(provider);
            return;
        }
    }
    Members().emplace_back(std::move(name), std::move(provider));
}

void RunReport::ClearMembers() { Members().clear(); }

std::string RunReport::Build(const Basics& b) {
    nlohmann::ordered_json j;
    j["mode"] = b.mode;
    j["scene"] = b.scene;
    j["frames"] = b.frames;
    j["steps"] = b.steps;
    j["game_time"] = b.gameTime;
    j["wall_time"] = b.wallTime;
    j["errors"] = engine::Log::ErrorCount();
    j["warnings"] = engine::Log::WarningCount();
    for (auto& [name, provider] : Members()) {
        std::string text;
        try {
            // A provider that throws or returns bad JSON loses only its own member, which becomes
            // null.
            text = provider();
            j[name] = nlohmann::ordered_json::parse(text);
        } catch (const std::exception& e) {
            engine::Log::Error("RunReport: member '" + name + "' is not valid JSON: " + e.what());
            j[name] = nullptr;
        }
    }
    return j.dump();
}

bool RunReport::Write(const std::string& path, const Basics& basics) {
    std::string text = Build(basics);
    std::string tmp = path + ".tmp";
    {
        // This block closes the stream before the rename; the .tmp name keeps half-written text
        // out of path.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            engine::Log::Error("RunReport: cannot write " + path);
            return false;
        }
        out << text << '\n';
        if (!out.flush()) {
            engine::Log::Error("RunReport: cannot write " + path);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        engine::Log::Error("RunReport: cannot move the report into " + path);
        return false;
    }
    return true;
}
