/*
 * Adds members to the run report, each as a name and a function that returns JSON text. The
 * functions read the state of the managers or the mixer when they are called, so the report shows
 * that moment and not the time of registration. The audio member is added by a call of its own,
 * since it needs the mixer it reads.
 */
#include "app/ReportMembers.h"

#include <nlohmann/json.hpp>

#include "app/RunReport.h"
#include "database/CommonDB.h"
#include "engine/audio/NullAudio.h"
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
        // Starts as null, so with no client the member is the text "null" and not an empty object.
        nlohmann::ordered_json j = nullptr;
        if (const auto& c = GameManager::Client) {
            c->UpdateMongoClient();
            j = nlohmann::ordered_json::parse(c->MongoClient.ToJson());
            // The account id is a secret: the report carries it masked.
            j["main_id"] = GameClient::Masked(GameClient::MainId());
        }
        return j.dump();
    });
    RunReport::AddMember("database", [] {
        nlohmann::ordered_json j;
        j["source"] = ServerManager::DatabaseSource;
        // Made an object at once, as a default json value would print as null when there are no
        // sections to count.
        nlohmann::ordered_json counts = nlohmann::ordered_json::object();
        for (auto& s : CommonDB::SectionRowCounts) counts[s.Name] = s.Rows;
        j["sections"] = counts;
        return j.dump();
    });
    // A bare number is valid JSON, so its text can be the whole member.
    RunReport::AddMember("packets", [] { return std::to_string(PacketManager::Queue().size()); });
    RunReport::AddMember("server", [] {
        nlohmann::ordered_json j;
        j["stages"] = ServerManager::Stages();
        auto offset = ServerManager::ClockOffset();
        // The offset is read only when there is one; without it the report says null, which a
        // reader can tell from a measured 0.
        j["clock_offset"] = offset ? nlohmann::ordered_json(*offset) : nlohmann::ordered_json(nullptr);
        j["queue"] = PacketManager::Queue().size();
        j["failed_requests"] = ServerManager::FailedRequests();
        j["online"] = ServerManager::OfflineReason().empty();
        if (!ServerManager::OfflineReason().empty()) j["offline_reason"] = ServerManager::OfflineReason();
        return j.dump();
    });
}

// mixer is captured by reference, so it must outlive the last time the report calls this function;
// file is copied.
void AddAudioOutReportMember(const engine::NullAudio& mixer, const std::string& file) {
    RunReport::AddMember("audio_out", [&mixer, file] {
        const engine::NullAudio::MixStats& m = mixer.Mix();
        nlohmann::ordered_json j;
        j["file"] = file;
        j["seconds"] = m.seconds;
        j["rms"] = m.rms;
        j["peak"] = m.peak;
        double total = 0;
        // Summed before the loop below because each share is a part of the whole: energies 3 and 1
        // give 0.75 and 0.25. With a total of 0 the shares are set to 0, which avoids dividing by
        // zero.
        for (const auto& [name, c] : m.clips) total += c.energy;
        nlohmann::ordered_json clips = nlohmann::ordered_json::object();
        for (const auto& [name, c] : m.clips) {
            // By file name: "music_dogfight.ogg", "radio/en_kill_1.wav" keeps its folder's last part.
            const std::size_t slash = name.find_last_of('/');
            clips[slash == std::string::npos ? name : name.substr(slash + 1)] = {
                {"share", total > 0 ? c.energy / total : 0.0}, {"first_heard", c.firstHeard}};
        }
        j["clips"] = clips;
        return j.dump();
    });
}
