#pragma once
// Every transaction that changes the profile, and the queue that mirrors them
// to the game server one packet at a time. This edition of the class holds
// what the start needs; sending lives with the server client.
#include <functional>
#include <string>
#include <vector>

class GameClient;

class PacketManager {
public:
    using Callback = std::function<void(int code, const std::string& text)>;

    struct Packet {
        std::string kind;     // "GET" / "PUT"
        std::string request;  // path after the project, e.g. "client_id/{id}"
        std::string body;     // JSON text for PUT
        Callback callback;
    };

    // The whole profile document (no keys), or only the named keys.
    static void ClientUpdate(const std::vector<std::string>& keys = {});
    // Asks the server for a new account.
    static void ClientNew(Callback callback);
    // Reads a new-account answer: {"client_id","client_un","client_no"} as texts.
    // Returns false (logged "Can not Create New Client: ...") and changes nothing otherwise.
    static bool ApplyNewClientAnswer(const std::string& text);
    // The deferred server-side changes, at the first hangar arrival.
    static void ClientLaterUpdate();
    // The local save was damaged: the server's copy of the account comes first.
    static void ClientRestoreFromServer();

    static const std::vector<Packet>& Queue();
    static void ClearQueue();

    // The live profile (GameManager::Client); the game manager fills this so the
    // profile library stays below the flow library.
    static std::function<GameClient*()> LiveClient;
    // Sends a packet; filled by the server client. Empty: packets wait in the queue.
    static std::function<void(Packet&)> Sender;

private:
    static void Enqueue(Packet packet);
};
