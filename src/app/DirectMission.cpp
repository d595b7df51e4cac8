#include "app/DirectMission.h"

#include "app/SandboxDirector.h"

#include <nlohmann/json.hpp>

#include "aircraft/InputControls.h"
#include "app/RunReport.h"
#include "app/Sandbox.h"
#include "app/SandboxAutopilot.h"
#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/app/App.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "flow/GameManager.h"
#include "flow/LevelScenes.h"
#include "menus/GUIManager.h"
#include "missions/MissionManager.h"
#include "missions/MissionSounds.h"
#include "net/RealtimeManager.h"
#include "net/SharedPlayerData.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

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
                    (s.operation == 0 || (s.operation <= 4 && parts.size() == 2));
    if (!ok) {
        error =
            "--mission takes 0#N#C (career), 1#N (endless) or 2#S, 3#S, 4#S (team, free-for-all, base and "
            "fleet in level S), not '" +
            text + "'";
        return false;
    }
    if (s.Online() && (s.number < 1 || s.number > kLevelCount)) {
        error = "--mission " + text + ": no level " + std::to_string(s.number) + " (the levels are 1.." +
                std::to_string(kLevelCount) + ")";
        return false;
    }
    out = s;
    return true;
}

std::string LocalMatchRoster(int operation, const SharedPlayerData& me) {
    constexpr int size = RealtimeManager::MaxParticipants;
    // The match server's deal: in free-for-all a team each; otherwise the
    // player on team 0 and every bot on the side with fewer (0 and 4 in turn).
    std::string dealt;
    int onZero = 0, onFour = 0;
    for (int i = 0; i < size; ++i) {
        int team = i;
        if (operation != 3) {
            team = i == 0 || onZero <= onFour ? 0 : 4;
            ++(team == 0 ? onZero : onFour);
        }
        SharedPlayerData entry = me;
        if (i > 0) entry = SharedPlayerData("bot-" + std::to_string(i), "", 0, 0, 0, 0, 0, 0);
        entry.team = team;
        dealt += entry.Serialize() + "#";
    }
    // The host's completion with no profiles loaded: every bot drawn around this player.
    return RealtimeManager::CompleteRoster(dealt, std::nullopt, operation);
}

namespace {
// Builds the loaded mission; under the autopilot the AI takes the player's aircraft.
void BeginMission(bool autopilot, bool menus) {
    MissionManager* mm = MissionManager::Me;
    if (!mm) return;
    // As a mission loaded from the hangar: the intro first (the autopilot flies at once).
    if (!autopilot && menus && GameManager::Screens) GameManager::Screens->GoToSection(SECTION::StrikeBegin, "");
    mm->InitMission();
    if (autopilot) {
        engine::GameObject::Create("Autopilot")->AddComponent<SandboxAutopilot>()->MissionPlay = true;
        if (auto* ic = engine::GameObject::FindObjectOfType<InputControls>()) ic->SetEnabled(false);
    }
}

// The menus hide every screen on their first frame, so with them the mission is
// built on the frame after, as a mission loaded from the hangar finds them running.
class MissionStarter : public engine::Behaviour {
public:
    bool autopilot = false;
    void Update() override {
        BeginMission(autopilot, true);
        engine::GameObject::Destroy(gameObject());
    }
};

// The match channel as a started match leaves it, with this machine as the
// only participant and host; the link stays idle, so nothing is sent and the
// link watch never runs.
bool MakeLocalMatch(int operation, int scene, std::string& error) {
    using Info = RealtimeManager::MatchInfo;
    RealtimeManager::Reset();
    SharedPlayerData me = GameManager::Client ? SharedPlayerData(*GameManager::Client) : SharedPlayerData();
    me.id = "local";
    const std::string roster = LocalMatchRoster(operation, me);
    std::string why;
    if (!RealtimeManager::ValidRoster(roster, me.id, nullptr, &why)) {
        error = "the local match cannot start: " + why;
        return false;
    }
    Info::MatchId = "local";
    Info::OperationUID = operation;
    Info::SceneNo = scene;
    Info::IamHost = true;
    Info::MyId = Info::HostId = me.id;
    Info::PlayersData = roster;
    TarvikDebug::Log("Direct mission: a local match of operation " + std::to_string(operation) + " in level " +
                     std::to_string(scene));
    return true;
}
}  // namespace

bool StartDirectMission(const MissionSpec& spec, bool autopilot, bool quitAtResults, bool menus, std::string& error) {
    EnsureGameServices();
    if (spec.Online()) {
        // As a started match loads it: no mission number and the match's level; the
        // weather is sunny (a real match draws it from its id).
        MissionState::OperationUID = spec.operation;
        MissionState::MissionNo = -1;
        MissionState::CheckPoint = 0;
        MissionState::SceneNo = spec.number;
        MissionState::Weather = WeatherCondition::Sunny;
        if (!MakeLocalMatch(spec.operation, spec.number, error)) return false;
    } else {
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
    }
    if (!engine::SceneManager::LoadNow("Level " + std::to_string(MissionState::SceneNo))) {
        error = "no scene for level " + std::to_string(MissionState::SceneNo);
        return false;
    }
    EnsureGameServices();
    MissionManager::SkipIntro = autopilot;
    MissionManager::AutoDismissDialogs = autopilot;
    if (quitAtResults) MissionManager::ResultsOpened = [](END_REASON) { engine::App::RequestQuit(); };
    engine::GameObject::Create("MissionManager")->AddComponent<MissionManager>();
    // The menus after the mission manager, whose strike screens they load, with their
    // texts in the stored language, which the game's start would have chosen.
    if (menus && !GUIManager::Me) {
        if (!GameDic::Lang && GameDic::Init(engine::Kernel().storage))
            GameDic::InitLanguage(engine::Kernel().storage, nullptr, true);
        engine::GameObject::Create("UIManager")->AddComponent<GUIManager>()->SplashOnStart = false;
    }
    engine::GameObject::Create("TrajectoryMeter")->AddComponent<TrajectoryMeter>();
    if (menus) engine::GameObject::Create("MissionStarter")->AddComponent<MissionStarter>()->autopilot = autopilot;
    else BeginMission(autopilot, false);
    return true;
}

void AddMissionReportMember() {
    RunReport::AddMember("mission", [] {
        nlohmann::ordered_json j;
        j["operation"] = MissionManager::OperationUID;
        // An online operation has no mission number: its level stands in.
        j["number"] = MissionManager::IsOnlineOperation() ? MissionManager::SceneNo : MissionManager::MissionNo;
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
