#pragma once
// Every transaction that changes the profile, and the queue that mirrors them
// to the game server. A transaction changes the live profile at once, saves
// it, and queues the request; the server is a mirror, never asked first.
//
// The queue sends its head alone; while no answer has come the head is sent
// again every TimeOut seconds, and only the first answer to arrive completes
// the packet (later answers to the same packet are ignored, so they can never
// complete the packet behind it).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/EndReason.h"
#include "services/AdTypes.h"

class GameClient;
struct DeepAnalytic;

enum class PacketType { Offline = 0, Online = 1 };
const char* PacketTypeName(PacketType type);


class PacketManager {
public:
    // Called once with the answer body, or with none when the request failed.
    using Answer = std::function<void(const std::optional<std::string>& text)>;

    struct Packet {
        std::string Kind;  // "GET" / "PUT"
        PacketType PType = PacketType::Offline;
        std::string Url;        // request path below the project, filled in
        std::string ExtraInfo;  // appended after "&" when not empty
        Answer Callback;
        std::optional<std::string> JsonDic;  // the PUT body (a JSON object, members in order)
        bool Retry = false;                  // a failed packet stays at the head (no request uses it)

        // The account-update path ends in the account id, which is read when
        // the packet is sent, not when it is queued: an update queued before
        // the new-account answer arrives then still names the new account.
        std::string UrlPrefix;   // not empty: Url = UrlPrefix + MainId at send time
        std::string SentId;      // the id the path was built with
        std::uint64_t Serial = 0;
        // Sent as "X-Request-Key" so the server can tell a resend from a new
        // request: 32 lower-case hex digits from the cryptographic source, made
        // when the packet is queued and kept for all its sends.
        std::string RequestKey;
    };

    static float TimeOut;  // seconds before the head is sent again
    static float Timer;
    static int Retry;      // sends of the current head
    static int MaxLeaderBoardUsers;
    // The game runs offline (no connection may be opened): the queue sends
    // nothing. Profile changes are in the local save already and go out with
    // the full update of the next online start; a request whose answer
    // something waits for (an online one) is answered "no answer" at once.
    static bool Offline;

    // Serves the queue; once per frame with the frame's time.
    static void Update(float deltaTime);
    static const std::deque<Packet>& Queue();
    // Empties the queue (answers still on their way are then ignored).
    static void ClearQueue();
    // Queues a request; the answer goes to the callback.
    static void Enqueue(Packet packet);
    // A fresh request key (empty, and logged, when the random source fails).
    static std::string NewRequestKey();

    // Sends one packet and reports (code, text) exactly once, or never for an
    // unknown kind; the server client fills it. Empty: packets wait unsent.
    using SendFn = std::function<void(const Packet&, std::function<void(int code, const std::string& text)>)>;
    static SendFn Sender;

    // --- hooks the layers above fill (the profile library sits below the screens)
    // The profile the transactions change (empty: LiveProfile::Client).
    static std::function<GameClient*()> LiveClient;
    // The profile-finalising steps after a restore replaced the profile.
    static std::function<void()> ProfileReplaced;
    // The no-connection panel, shown when an online request fails.
    static std::function<void()> ShowNoConnection;
    // The profile's values changed: the screens showing them refresh.
    static std::function<void()> PlayerInfoChanged;
    // A transaction started from a dialog is done: the dialog closes (as the back key).
    static std::function<void()> CloseDialog;
    // The current time on the server's clock (GameManager::CurrentTimeRough).
    static std::function<std::int64_t()> Now;
    static int NoConnectionCount();
    // While a packet's callback runs: the account id its path was built with.
    static const std::string& AnsweredId();

    // One path segment made from a value: percent-encoded (letters, digits and
    // - . _ ~ stay), and a segment of dots alone encoded whole, so no value can
    // add a segment, climb one or start a query.
    static std::string Segment(const std::string& value);
    // A request path as it may be logged: account ids and restore codes masked.
    static std::string RedactPath(const std::string& path);
    // An answer as it may be logged: ids, user names and codes masked, capped.
    static std::string RedactBody(const std::string& body);

    // --- account requests
    static void ClientNew(Answer callBack);
    // Reads a new-account answer: {"client_id","client_un","client_no"} as texts.
    // False (logged "Can not Create New Client: …") and nothing changed otherwise.
    static bool ApplyNewClientAnswer(const std::optional<std::string>& text);
    // All keys when `keys` is empty. False, with "Client Dont Have Key : " logged
    // and nothing queued, when a key is not in the document.
    static bool ClientUpdate(const std::vector<std::string>& keys = {}, Answer callBack = nullptr,
                             const std::string& extraInfo = "");
    static void ClientLaterUpdate();
    // Merges the server's copy of an account into `loadedClient`. The callback
    // gets the answer, or none; merged tells whether it was a profile document.
    static void ClientLoad(const std::string& clientId, GameClient* loadedClient,
                           std::function<void(const std::optional<std::string>& answer, bool merged)> func);
    static void ClientMultiLoad(const std::vector<std::string>& userIds, const std::string& detail,
                                const std::string& sortBy, int ascending, Answer func);
    static void ClientRestore(const std::string& newRestoreId);
    static void ClientRestore_old(int client_no, const std::string& password);
    // The local save was damaged and the account is known: load the server's
    // copy first. Until it has arrived no update is sent, at this start or the
    // next, so the default profile never overwrites the account.
    static void ClientRestoreFromServer();
    static bool ServerCopyPending();
    static void FindOpponents(int mm_score, int oppCnt, Answer oppIds);
    static void LeaderBoard(int leaderBoardNo, Answer callBack);
    static void DeepAnalyticsSend(const DeepAnalytic& da);
    // How the request ended ("completed", "skipped", "failed", "none") rides along.
    static void ShopAdFinished(const std::string& adNetwork, const std::string& outcome = "");
    static void Ping(std::function<void(bool)> callBack);
    static void DebugOnServer(const std::string& debugValue);

    // --- profile transactions
    static void ClientChangeAvatar(int avatarNo);
    static void ClientChangeName(const std::string& newName);
    static void FighterEquipt(int fighterID);
    static void FighterUpgrade(int fighterID);
    static void MissileBuyAmmo(int missileID, int AmmoPacks);
    static void MissileEquipt(int missileNo, int slotNo);
    static void MissileUnlock(int missileID);
    static void MissionUnlock(int missionNo);
    static void MissionStart();
    static void ShopFillenergy(int cost, int amount);
    // A paid respawn in an online mission: false (and nothing spent) when the gold is short.
    static bool MissionRespawnBuy(int cost);
    static void ShopDailyReward(int& reward);
    static void ShopAdReward(ADReason reason, int kind, int amount);
    static void ShopSpinCoupon(int amount);
    static void ShopGiftRedeem(const std::string& giftcode);
    static void ShopInvRedeem(int inviteID);
    // An invitation redeem is on its way; further redeems are refused until it is answered.
    static bool InvRedeemPending();
    static void OtherGameInstallReward(int gold);

    // What the mission runtime reports of a finished mission.
    struct MissionTally {
        int operation = 0;  // 0 career, 1 endless, 2… online
        int missionNo = 0;
        int score = 0;       // the mission's score
        int gold4Score = 0;  // gold for the score
        int waveNo = 0;      // endless: the wave reached
        int kills = 0, deaths = 0;
        // Extra ammunition for slots 1-3, the support weapon (16) and flares (15).
        int missile1Ammo = 0, missile2Ammo = 0, missile3Ammo = 0, supportAmmo = 0, antiMissileAmmo = 0;
    };
    // Applies a finished mission; returns the finish prize. The end reason is
    // appended to `endReasons` (the run's list).
    static int MissionFinished(END_REASON endReason, const MissionTally& tally, std::vector<END_REASON>& endReasons);

private:
    static bool invRedeemPending_;
    static void OnAnswer(std::uint64_t serial, int code, const std::string& text);
};
