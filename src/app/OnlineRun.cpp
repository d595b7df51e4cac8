/*
 * Drives a run that looks for an online match by itself, and reports how it went. StartOnlineRun
 * plants a director object that outlives scene changes; its Update waits for the hangar's home
 * screen, clears the popups and opens the search once. With the autopilot, hooks on MissionManager
 * hand the aircraft to the AI when the strike starts and quit at the results, while the director
 * quits if the search ends without a match. The report member reads the state of the channel, the
 * mission and the profile when its function is called.
 */
#include "app/OnlineRun.h"

#include <nlohmann/json.hpp>

#include "aircraft/InputControls.h"
#include "app/RunReport.h"
#include "app/SandboxAutopilot.h"
#include "core/GameState.h"
#include "database/CommonDB.h"
#include "engine/app/App.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "forces/AIForce.h"
#include "forces/Pilot.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "missions/MissionManager.h"
#include "net/RealtimeManager.h"
#include "services/TarvikDebug.h"

namespace {

// Opens the search dialog once the hangar's home screen is up.
class OnlineDirector : public engine::Behaviour {
public:
    int operation = 2;
    bool asked = false;
    bool quitWithoutMatch = false;  // autopilot runs end when the search ends without a match
    // The quit check stands before the early return below, because asked is already true by the
    // time a search can end and would otherwise keep the check from being reached.
    void Update() override {
        // The menus own the search's failure hook, so the end is read from the channel's note.
        if (asked && quitWithoutMatch && GameState::Mode == GameMODE::Hangar &&
            !RealtimeManager::Stats.endNote.empty() &&
            RealtimeManager::CurrentPhase() == RealtimeManager::Phase::Idle) {
            // Cleared first so that later frames, which may still see the same note, do not ask to
            // quit again.
            quitWithoutMatch = false;
            engine::App::RequestQuit();
        }
        if (asked || GameState::Mode != GameMODE::Hangar || GUIManager::CurrentSection() != SECTION::Home) return;
        // What the hangar arrival opened (the daily reward, news) is put away
        // first, as a player would, so it does not come back over the flight.
        for (POPUP p : GUIManager::OpenPopups()) GUIManager::HidePopup(p);
        // Set before the search opens, so the director asks once however often the hangar's home
        // screen returns.
        asked = true;
        TarvikDebug::Log("Online run: searching a match of operation " + std::to_string(operation));
        GUIManager::ShowPopupMessage(POPUP::OnlineSearch, std::to_string(operation));
    }
};

}  // namespace

// op is written only on success, so a refused text leaves the caller's value as it was.
bool ParseOnlineOperation(const std::string& text, int& op, std::string& error) {
    if (text.empty()) {
        op = 2;
        return true;
    }
    if (text == "2" || text == "3" || text == "4") {
        // The text is one known digit by now, so its offset from '0' is the number: "3" gives 3.
        op = text[0] - '0';
        return true;
    }
    error = "--online takes the operation 2, 3 or 4, not '" + text + "'";
    return false;
}

void StartOnlineRun(int operation, bool autopilot) {
    engine::GameObject* go = engine::GameObject::Create("OnlineDirector");
    engine::GameObject::DontDestroyOnLoad(go);
    auto* director = go->AddComponent<OnlineDirector>();
    director->operation = operation;
    director->quitWithoutMatch = autopilot;
    GameManager::SkipTutorial = true;
    if (!autopilot) return;
    MissionManager::SkipIntro = true;
    MissionManager::AutoDismissDialogs = true;
    // The hook already set, such as the one that opens the HUD, is copied and called first, as the
    // assignment below replaces it.
    auto strike = MissionManager::StrikeStarted;
    MissionManager::StrikeStarted = [strike] {
        if (strike) strike();
        // A strike can start again in the same scene, and a second autopilot must not join the
        // first.
        if (engine::GameObject::FindObjectOfType<SandboxAutopilot>()) return;
        engine::GameObject::Create("Autopilot")->AddComponent<SandboxAutopilot>()->MissionPlay = true;
        // The player's controls are switched off so they do not steer against the autopilot.
        if (auto* ic = engine::GameObject::FindObjectOfType<InputControls>()) ic->SetEnabled(false);
    };
    MissionManager::ResultsOpened = [](END_REASON) { engine::App::RequestQuit(); };
}

void AddOnlineReportMember() {
    RunReport::AddMember("online", [] {
        using RM = RealtimeManager;
        nlohmann::ordered_json j;
        j["match"] = RM::MatchInfo::MatchId;
        j["host"] = RM::MatchInfo::IamHost;
        j["me"] = RM::MatchInfo::MyId;
        j["operation"] = RM::MatchInfo::OperationUID;
        j["scene"] = RM::MatchInfo::SceneNo;
        // Who flies each participant's living aircraft here: "human" (steered by its
        // device's positions), "ai" or "player" (this device); null while it is down.
        auto pilotOf = [](const std::string& id) -> nlohmann::ordered_json {
            if (id == RM::MatchInfo::MyId) return "player";
            const MissionManager* mm = MissionManager::Me;
            if (!mm) return nullptr;
            for (const auto& h : mm->AIAirForces) {
                const AIForce* u = h.Get();
                // Slots that are empty, dead or without a pilot are passed over, so an id whose
                // aircraft is down falls through to null.
                if (!u || u->IsDead || !u->MyPilot || u->MyPilot->id != id) continue;
                return u->MyPilot->PilotMode == PILOT::Human ? "human" : "ai";
            }
            return nullptr;
        };
        nlohmann::ordered_json people = nlohmann::ordered_json::array();
        for (const auto& p : MissionManager::OnlinePlayers) {
            people.push_back({{"id", p.sharedData.id},
                              {"name", p.sharedData.name},
                              {"team", p.sharedData.team},
                              {"fighter", p.sharedData.fighter},
                              {"kills", p.Kills},
                              {"deaths", p.Deaths},
                              {"pilot", pilotOf(p.sharedData.id)}});
        }
        j["participants"] = people;
        j["roster"] = RM::MatchInfo::PlayersData;
        using C = RM::Counters;
        // Pairs each report key with a pointer to a Counters field. A further integer counter
        // needs only a row here, as the loop below reads each one from RM::Stats through its
        // pointer.
        static const std::pair<const char*, int C::*> counts[] = {
            {"requests", &C::requests},
            {"starts_accepted", &C::startsAccepted},
            {"starts_refused", &C::startsRefused},
            {"pos_sent", &C::posSent},
            {"pos_received", &C::posReceived},
            {"pos_echoes", &C::posEchoes},
            {"pos_refused", &C::posRefused},
            {"shots_sent", &C::shotsSent},
            {"shots_received", &C::shotsReceived},
            {"respawns_sent", &C::respawnsSent},
            {"indicator_frames", &C::indicatorFrames},
            {"lost_connection", &C::lostConnection},
            {"players_left", &C::playersLeft},
        };
        for (const auto& [name, member] : counts) j[name] = RM::Stats.*member;
        j["pos_from"] = RM::Stats.posFrom;
        j["dropped_on_link"] = RM::DroppedOnLink();
        j["search_end"] = RM::Stats.endNote;
        // Read back from the profile, so a test sees what a start really spent.
        j["energy"] = CommonDB::EnergyCurrentAmount();
        j["energy_capacity"] = CommonDB::EnergyCapacity(0);
        const MissionManager* mm = MissionManager::Me;
        // Stays null until the mission has ended, so a reader can tell a run cut short from one
        // with a result.
        j["end_reason"] = mm && mm->MissionEnded() ? nlohmann::ordered_json(EndReasonName(MissionManager::EndReason))
                                                   : nlohmann::ordered_json(nullptr);
        nlohmann::ordered_json tickets = nlohmann::ordered_json::array();
        for (int t : MissionManager::TeamScore) tickets.push_back(t);
        j["team_score"] = tickets;
        return j.dump();
    });
}
