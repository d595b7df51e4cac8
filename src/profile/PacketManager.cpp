#include "profile/PacketManager.h"

#include <nlohmann/json.hpp>

#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

std::function<void(PacketManager::Packet&)> PacketManager::Sender;

namespace {
std::vector<PacketManager::Packet>& Q() {
    static std::vector<PacketManager::Packet> q;
    return q;
}
}  // namespace

std::function<GameClient*()> PacketManager::LiveClient;

namespace {
GameClient* LiveClientForPackets() { return PacketManager::LiveClient ? PacketManager::LiveClient() : nullptr; }
}  // namespace

const std::vector<PacketManager::Packet>& PacketManager::Queue() { return Q(); }
void PacketManager::ClearQueue() { Q().clear(); }

void PacketManager::Enqueue(Packet packet) {
    Q().push_back(std::move(packet));
    if (Sender) Sender(Q().back());
}

void PacketManager::ClientUpdate(const std::vector<std::string>& keys) {
    GameClient* client = LiveClientForPackets();
    if (!client) return;
    client->UpdateMongoClient();
    std::string body;
    if (keys.empty()) {
        body = client->MongoClient.ToJson();
    } else {
        ProfileDocument part;
        for (auto& k : keys)
            if (const DocValue* v = client->MongoClient.Find(k)) part.Set(k, *v);
        body = part.ToJson();
    }
    Enqueue({"PUT", "client_id/" + GameClient::MainId(), body, nullptr});
}

void PacketManager::ClientNew(Callback callback) {
    GameClient* client = LiveClientForPackets();
    if (!client) return;
    client->UpdateMongoClient();
    Enqueue({"PUT", "client", client->MongoClient.ToJson(), std::move(callback)});
}

bool PacketManager::ApplyNewClientAnswer(const std::string& text) {
    try {
        auto j = nlohmann::json::parse(text);
        std::string id = j.at("client_id").get<std::string>();
        std::string un = j.at("client_un").get<std::string>();
        int no = std::stoi(j.at("client_no").get<std::string>());
        if (id.size() != 24) throw std::runtime_error("client_id is not an account id");
        GameClient::SetMainId(id);
        GameClient::SetMainUsername(un);
        GameClient::SetMainNo(no);
        return true;
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("Can not Create New Client: ") + e.what());
        return false;
    }
}

void PacketManager::ClientLaterUpdate() { Enqueue({"GET", "later/" + GameClient::MainId(), "", nullptr}); }

void PacketManager::ClientRestoreFromServer() {
    Enqueue({"GET", "client_id/" + GameClient::MainId(), "", nullptr});
}
