#pragma once
// The game's end of a realtime match: a Socket.IO link to the match server
// that asks for a match, completes and starts it when this client is named
// host, and during the flight carries positions, shots and respawns between
// the participants. It watches the link in an online strike and ends the
// mission when the server has gone silent.
//
// The layers above learn what happens through the hooks below (the menus
// start the mission and go back to the hangar, the mission steers the remote
// aircraft); none of them is needed for the link itself. Handlers run on the
// main thread, from Update(), once per frame.
//
// Bots, kills and results are computed on every device on its own: nobody
// sends bot positions, so two devices need not agree on where the bots are.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"
#include "net/SharedPlayerData.h"

namespace engine {
class SocketIoClient;
}

class RealtimeManager : public engine::Behaviour {
public:
    static RealtimeManager* Me;

    enum class Phase { Idle, Requested, Forming, Loading, Flying };

    struct MatchInfo {
        static std::string MatchId;
        static int OperationUID;
        static bool IamHost;
        // The started match's roster: serial forms, each followed by "#".
        static std::string PlayersData;
        // This client's public handle in the match (its pilot id there).
        static std::string MyId;
        static std::string HostId;
        static int SceneNo;
        // Participants who left the match (announced while loading too): their
        // aircraft are flown by this device's AI from their first frame.
        static std::set<std::string> Left;
    };

    static bool StartMatchMaked;
    static bool EventsLoaded;
    static bool Connected;
    static int ReqOpUID;
    static double LastDataRecievedTime;
    // Above 0: the scene every hosted match uses (a setting for tests).
    static int SpecificOnlineScene;
    // Received positions beyond this distance from the centre (x, z) or height
    // are refused; the mission sets it from the level.
    static float PositionLimit;
    // How long a host waits for its REST answers before it starts with drawn bots.
    static constexpr double HostRosterSeconds = 6;
    static constexpr double IndicatorSeconds = 5;
    static constexpr double LostSeconds = 10;
    static constexpr int MaxParticipants = 8;

    // What the match produced so far, for the run report.
    struct Counters {
        int requests = 0, posSent = 0, posReceived = 0, posEchoes = 0, posRefused = 0;
        int shotsSent = 0, shotsReceived = 0, respawnsSent = 0, startsAccepted = 0, startsRefused = 0;
        int indicatorFrames = 0, lostConnection = 0, playersLeft = 0;
        std::string endNote;                 // why the last search ended without a match ("" when none)
        std::map<std::string, int> posFrom;  // accepted positions by sender handle
    };
    static Counters Stats;

    // --- hooks the upper layers fill (each may stay empty)
    // The search dialog: a match is forming (true) or the request is out (false).
    static std::function<void(bool)> SearchConnecting;
    // The match starts: close the search dialog and load the mission.
    static std::function<void(int operation, int sceneNo)> StartMission;
    // The search ended without a match: back to the hangar with this toast text.
    static std::function<void(const std::string& reason)> SearchFailed;
    // The link watch: the no-connection indicator, and the end of the mission.
    static std::function<void()> ShowNoConnection;
    static std::function<void()> LostConnection;
    // Flight messages from other participants of the current match.
    static std::function<void(const std::string& id, const engine::Vec3& pos)> RemotePos;
    static std::function<void(const std::string& id, int slot, const std::string& target)> RemoteShot;
    static std::function<void(const std::string& id)> PlayerLeft;
    // True while the game flies an online operation's strike (the link watch runs then).
    static std::function<bool()> InOnlineStrike;
    // Where emitted messages go; the Socket.IO link unless replaced.
    static std::function<bool(const std::string& event, const std::string& json, bool isVolatile)> Emitter;

    RealtimeManager();
    ~RealtimeManager() override;
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    void OnQuit() override;  // closes the link while the TLS library is still up

    // The interface of the match channel.
    static void Connect();
    static void Disconnect();
    static void StartMatchMaking(int opUID);
    static void RequestMatch(int operationUID);
    // The search dialog was closed before the match started.
    static void CancelMatch();
    static void SendPos(const std::string& id, const engine::Vec3& pos);
    static void SendShot(const std::string& id, int slotNo, const std::string& targetId);
    static void SendRespawn(const std::string& id);
    static void UpdateLastPackTime(double offset);
    // The field's JSON text with every double quote removed ("" when absent).
    static std::string ToString(const nlohmann::json& data, const char* field);

    // One frame: delivers the received events, sends a pending request,
    // drives the host's deadline and the link watch.
    static void Step();
    // A received event, as the link delivers it (JSON text of its data).
    static void Handle(const std::string& event, const std::string& json);

    static Phase CurrentPhase();
    // Back to idle, the match forgotten (a new run, tests).
    static void Reset();

    // The host's work, apart from the requests. The roster entries in order
    // (empty ones skipped), bots filled from the loaded profiles (the n-th
    // non-empty entry takes the n-th profile), each followed by "#".
    static std::string CompleteRoster(const std::string& playersData, const std::optional<std::string>& profiles,
                                      int opUID);
    // The scene of a hosted match for the host's league index.
    static int ChooseScene(int opUID, int league);
    // A roster the match may start with: at most 8 valid entries with distinct
    // ids, one of them `myId`, at most 7 in a team. `why` says otherwise.
    static bool ValidRoster(const std::string& playersData, const std::string& myId,
                            std::vector<SharedPlayerData>* out = nullptr, std::string* why = nullptr);
    // "x,y,z": three finite numbers within PositionLimit.
    static std::optional<engine::Vec3> ParseXyz(const std::string& xyz);
    static std::string FormatXyz(const engine::Vec3& pos);

    // The link's own counts of what it dropped (volatile positions, full queues).
    static std::size_t DroppedOnLink();

private:
    static bool Emit(const std::string& event, const nlohmann::ordered_json& data, bool isVolatile = false);
    static void OnConnected();
    static void OnDisconnected();
    static void OnRequestMatch(const nlohmann::json& data);
    static void OnStartMatch(const nlohmann::json& data);
    static void OnPos(const nlohmann::json& data);
    static void OnShot(const nlohmann::json& data);
    static void OnMatchCancelled(const nlohmann::json& data);
    static void OnPlayerLeft(const nlohmann::json& data);
    static void OnError(const nlohmann::json& data);
    static void HostCompletes();
    static void SendStart(const std::optional<std::string>& profiles);
    static void Fail(const std::string& reason, bool tellServer);
    static void WatchLink();
};
