#include "app/DirectMission.h"

#include "app/SandboxDirector.h"

#include <nlohmann/json.hpp>

#include "aircraft/InputControls.h"
#include "app/RunReport.h"
#include "app/Sandbox.h"
#include "app/SandboxAutopilot.h"
#include "database/CommonDB.h"
#include "engine/app/App.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "flow/GameManager.h"
#include "missions/MissionManager.h"
#include "missions/MissionSounds.h"
#include "profile/GameClient.h"

namespace {
bool ParseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}
}  // namespace

bool ParseMissionSpec(const std::string& text, MissionSpec& out, std::string& error) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find('#');; at = text.find('#', start)) {
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    MissionSpec s;
    const bool ok = parts.size() >= 2 && parts.size() <= 3 && ParseInt(parts[0], s.operation) &&
                    ParseInt(parts[1], s.number) && (parts.size() < 3 || ParseInt(parts[2], s.checkPoint)) &&
                    (s.operation == 0 || (s.operation == 1 && parts.size() == 2));
    if (!ok) {
        error = "--mission takes 0#N#C (career) or 1#N (endless), not '" + text + "'";
        return false;
    }
    out = s;
    return true;
}

bool StartDirectMission(const MissionSpec& spec, bool autopilot, bool quitAtResults, std::string& error) {
    EnsureGameServices();
    const auto& rows = spec.operation == 0 ? CommonDB::CareerMissions : CommonDB::EndlessMissions;
    if (spec.number < 0 || spec.number >= static_cast<int>(rows.size())) {
        error = "no " + std::string(spec.operation == 0 ? "career" : "endless") + " mission " +
                std::to_string(spec.number);
        return false;
    }
    const MissionData& row = rows[static_cast<std::size_t>(spec.number)];
    MissionState::OperationUID = spec.operation;
    MissionState::MissionNo = spec.number;
    MissionState::CheckPoint = spec.checkPoint;
    MissionState::SceneNo = row.SceneNo;
    MissionState::Weather = spec.operation == 0 ? row.Weather : WeatherCondition::Sunny;
    if (!engine::SceneManager::LoadNow("Level " + std::to_string(row.SceneNo))) {
        error = "no scene for level " + std::to_string(row.SceneNo);
        return false;
    }
    EnsureGameServices();
    MissionManager::SkipIntro = autopilot;
    MissionManager::AutoDismissDialogs = autopilot;
    if (quitAtResults) MissionManager::ResultsOpened = [](END_REASON) { engine::App::RequestQuit(); };
    MissionManager* mm = engine::GameObject::Create("MissionManager")->AddComponent<MissionManager>();
    engine::GameObject::Create("TrajectoryMeter")->AddComponent<TrajectoryMeter>();
    // As a mission loaded from the hangar: the intro first (the autopilot flies at once).
    if (!autopilot && GameManager::Screens) GameManager::Screens->GoToSection(SECTION::StrikeBegin, "");
    mm->InitMission();
    if (autopilot) {
        engine::GameObject::Create("Autopilot")->AddComponent<SandboxAutopilot>()->MissionPlay = true;
        if (auto* ic = engine::GameObject::FindObjectOfType<InputControls>()) ic->SetEnabled(false);
    }
    return true;
}

void AddMissionReportMember() {
    RunReport::AddMember("mission", [] {
        nlohmann::ordered_json j;
        j["operation"] = MissionManager::OperationUID;
        j["number"] = MissionManager::MissionNo;
        j["checkpoint"] = MissionManager::CheckPoint;
        const MissionManager* mm = MissionManager::Me;
        j["end_reason"] = mm && mm->MissionEnded() ? nlohmann::ordered_json(EndReasonName(MissionManager::EndReason))
                                                   : nlohmann::ordered_json(nullptr);
        j["kills"] = MissionManager::PlayerKills();
        j["deaths"] = MissionManager::PlayerDeaths();
        j["score"] = MissionManager::MissionScore;
        j["gold"] = MissionManager::LastPrize + MissionManager::Gold4Score();
        j["xp"] = GameManager::Client ? GameManager::Client->xp : 0;
        j["wave"] = MissionManager::WaveNo;
        // What the run's audio played (or would have, without a device), in order.
        j["sounds"] = MissionSounds::Played();
        return j.dump();
    });
}
