#include "app/ReportMembers.h"

#include <nlohmann/json.hpp>

#include "app/RunReport.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "net/ServerManager.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

void AddReportMembers() {
    RunReport::AddMember("start", [] {
        nlohmann::ordered_json j;
        j["stages"] = ServerManager::Stages();
        j["sections"] = GUIManager::History();
        j["section"] = SectionName(GUIManager::CurrentSection());
        j["splash_screen"] = GameManager::IsOnSplashScreen;
        return j.dump();
    });
    RunReport::AddMember("profile", [] {
        nlohmann::ordered_json j = nullptr;
        if (const auto& c = GameManager::Client) {
            j = nlohmann::ordered_json::object();
            j["name"] = c->name;
            j["avatar_no"] = c->avatar_no;
            j["xp"] = c->xp;
            j["score"] = c->score;
            j["gold"] = c->gold;
            j["fighter_id"] = c->fighter_id;
            j["missile_slots"] = {c->missile_slot_1, c->missile_slot_2, c->missile_slot_3};
            j["sw_spins"] = c->sw_spins;
            j["has_account"] = GameClient::MainId() != "-";
        }
        return j.dump();
    });
    RunReport::AddMember("packets", [] { return std::to_string(PacketManager::Queue().size()); });
    RunReport::AddMember("server", [] {
        nlohmann::ordered_json j;
        j["stages"] = ServerManager::Stages();
        auto offset = ServerManager::ClockOffset();
        j["clock_offset"] = offset ? nlohmann::ordered_json(*offset) : nlohmann::ordered_json(nullptr);
        j["queue"] = PacketManager::Queue().size();
        j["failed_requests"] = ServerManager::FailedRequests();
        j["online"] = ServerManager::OfflineReason().empty();
        if (!ServerManager::OfflineReason().empty()) j["offline_reason"] = ServerManager::OfflineReason();
        return j.dump();
    });
}
