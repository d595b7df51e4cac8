/*
 * Runs the client's side of an online match as a chain of phases: Idle, Requested, Forming,
 * Loading, Flying. Step polls the socket each frame, and the received events pass through Handle
 * to a handler for their name, which moves the phase or calls a hook. StartMatchMaking only stores
 * a wish; Step sends it once Connect has led to a "connected" or "connect" event. The client named
 * host also gathers bot profiles and sends the start, but like the others it loads the mission
 * only when the server's "startMatch" arrives. All state is static or sits in one Channel, so
 * there is a single match per process.
 */
#include "net/RealtimeManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "core/GameState.h"
#include "core/MissionState.h"
#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/base/JsonDepth.h"
#include "engine/net/SocketIoClient.h"
#include "engine/scene/Time.h"
#include "net/ServerManager.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "profile/PacketManager.h"
#include "services/TarvikDebug.h"

using ordered_json = nlohmann::ordered_json;

RealtimeManager* RealtimeManager::Me = nullptr;
std::string RealtimeManager::MatchInfo::MatchId;
int RealtimeManager::MatchInfo::OperationUID = -1;
bool RealtimeManager::MatchInfo::IamHost = false;
std::string RealtimeManager::MatchInfo::PlayersData;
std::string RealtimeManager::MatchInfo::MyId;
std::string RealtimeManager::MatchInfo::HostId;
int RealtimeManager::MatchInfo::SceneNo = 0;
std::set<std::string> RealtimeManager::MatchInfo::Left;
bool RealtimeManager::StartMatchMaked = false;
bool RealtimeManager::EventsLoaded = false;
bool RealtimeManager::Connected = false;
int RealtimeManager::ReqOpUID = -1;
double RealtimeManager::LastDataRecievedTime = 0;
int RealtimeManager::SpecificOnlineScene = 0;
// A wide default that holds until a tighter limit is set; ParseXyz applies it to each coordinate.
float RealtimeManager::PositionLimit = 100000;
RealtimeManager::Counters RealtimeManager::Stats;
std::function<void(bool)> RealtimeManager::SearchConnecting;
std::function<void(int, int)> RealtimeManager::StartMission;
std::function<void(const std::string&)> RealtimeManager::SearchFailed;
std::function<void()> RealtimeManager::ShowNoConnection;
std::function<void()> RealtimeManager::LostConnection;
std::function<void(const std::string&, const engine::Vec3&)> RealtimeManager::RemotePos;
std::function<void(const std::string&, int, const std::string&)> RealtimeManager::RemoteShot;
std::function<void(const std::string&)> RealtimeManager::PlayerLeft;
std::function<bool()> RealtimeManager::InOnlineStrike;
std::function<bool(const std::string&, const std::string&, bool)> RealtimeManager::Emitter;

namespace {

// The link and the state of the match in progress, beyond the named fields.
struct Channel {
    std::unique_ptr<engine::SocketIoClient> socket;
    RealtimeManager::Phase phase = RealtimeManager::Phase::Idle;
    bool started = false;         // a "startMatch" was accepted for MatchId
    bool hostSent = false;        // this host sent its "startMatch"
    double hostDeadline = 0;      // unscaled time by which the host starts anyway
    std::uint64_t hostRound = 0;  // REST answers of an older match are ignored
    bool watching = false;        // the link watch runs (online strike)
    bool lostTold = false;        // LostConnection told once per flight
    std::string offered;          // the server's roster of the forming match
};
// The channel is built on first use, so it does not depend on the order in which static objects of
// other files are set up.
Channel& Ch() {
    static Channel c;
    return c;
}

// Connect registers a listener for each of these names, and Handle has a branch for each. A new
// message needs both, or it is never heard or silently dropped.
const char* const kEvents[] = {"connected",      "requestMatch", "startMatch", "pos",     "shot",
                               "matchCancelled", "playerLeft",   "error",      "connect", "disconnect"};

// Unscaled time keeps deadlines and silence in real seconds even when the game clock is slowed or
// paused.
double Now() { return engine::Time::UnscaledTime(); }

// The whole text must be one number: "7" passes, while "", "7a" and "+7" fail. On "7a" the call
// returns false but has already written 7 to out, so use out only after true.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// Empty pieces are kept: "a#b#" gives "a", "b" and "", and an empty text gives one empty piece.
// Roster readers therefore skip empties, while ParseXyz counts them as parts.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The fallback used when no InOnlineStrike hook is set. The range check comes before the lookup,
// because the index may be -1 or beyond the loaded operations.
bool DefaultInOnlineStrike() {
    const auto& ops = CommonDB::Operations;
    const int op = MissionState::OperationUID;
    return GameState::Mode == GameMODE::Strike && op >= 0 && op < int(ops.size()) && ops[std::size_t(op)].isOnline;
}

// True from the sent request until a start is accepted, the span in which a search can still fail
// or be cancelled.
bool Searching() {
    const auto p = Ch().phase;
    return p == RealtimeManager::Phase::Requested || p == RealtimeManager::Phase::Forming;
}

// Covers loading as well as flying, so messages from participants who finish loading sooner are
// already taken.
bool InMatch() {
    const auto p = Ch().phase;
    return p == RealtimeManager::Phase::Loading || p == RealtimeManager::Phase::Flying;
}

}  // namespace

RealtimeManager::RealtimeManager() = default;
RealtimeManager::~RealtimeManager() = default;

void RealtimeManager::OnCreate() { Me = this; }

void RealtimeManager::OnDestroy() {
    // Me is cleared only if it still points here, so destroying an old instance does not unhook a
    // newer one.
    if (Me == this) Me = nullptr;
    Disconnect();
    Ch().socket.reset();
    // The listeners belong to the socket object just destroyed. If this flag stayed true, Connect
    // would register none on the next socket.
    EventsLoaded = false;
}

void RealtimeManager::Update() { Step(); }

void RealtimeManager::OnQuit() {
    Disconnect();
    Ch().socket.reset();
    EventsLoaded = false;
}

// May be called repeatedly: the socket is made once, the listeners are added once, and a link that
// is already active is left alone. Returning does not mean the link is up; Connected turns true
// later, when the event is polled.
void RealtimeManager::Connect() {
    Channel& c = Ch();
    std::string why;
    const std::string url = ServerManager::Settings.RealtimeAddress(&why);
    if (url.empty()) {
        TarvikDebug::LogWarning("Realtime: no match server: " + why);
        return;
    }
    if (!c.socket) {
        engine::SocketIoOptions options;
        options.extraCaFile = ServerManager::Settings.caFile;
        options.maxMessageBytes = 64 * 1024;
        c.socket = std::make_unique<engine::SocketIoClient>(options);
    }
    if (!EventsLoaded) {
        for (const char* e : kEvents) {
            // The listener receives only the data, so the event name is stored in the lambda as
            // its own string.
            c.socket->On(e, [event = std::string(e)](const std::string& data) { Handle(event, data); });
        }
        EventsLoaded = true;
    }
    if (!c.socket->Active()) {
        TarvikDebug::Log("Realtime: connecting to the match server");
        c.socket->Connect(url);
    }
}

// Ends the link and any search or flight without calling SearchFailed. The socket object and its
// listeners stay for the next Connect, and MatchInfo keeps its values.
void RealtimeManager::Disconnect() {
    Channel& c = Ch();
    if (c.socket) c.socket->Close();
    Connected = false;
    StartMatchMaked = false;
    c.phase = Phase::Idle;
    c.watching = false;
}

void RealtimeManager::StartMatchMaking(int opUID) {
    ReqOpUID = opUID;
    StartMatchMaked = true;
    // Cleared so that the report does not show the reason of an earlier search.
    Stats.endNote.clear();
}

// Numbers travel as strings in this protocol, here and in the other messages. Without a loaded
// profile the score is 0 and a default player entry is sent.
void RealtimeManager::RequestMatch(int operationUID) {
    const GameClient* p = LiveProfile::Client.get();
    ordered_json j;
    j["game"] = ServerManager::ProjectName;
    j["operation"] = std::to_string(operationUID);
    j["id"] = GameClient::MainId();
    j["mmscore"] = std::to_string(p ? p->mm_score : 0);
    char timeout[32];
    auto [end, ec] = std::to_chars(timeout, timeout + sizeof timeout, StaticClass::RandomRange(2, 5));
    j["timeout"] = ec == std::errc() ? std::string(timeout, end) : std::string("3");
    j["playersCnt"] = "1";
    j["playerData"] = p ? SharedPlayerData(*p).Serialize() : SharedPlayerData().Serialize();
    ReqOpUID = operationUID;
    // Set before the message goes out, because OnRequestMatch ignores offers in any other phase
    // and a replaced Emitter could answer within the call.
    Ch().phase = Phase::Requested;
    ++Stats.requests;
    Emit("requestMatch", j);
}

// Also drops a wish that Step has not sent yet, in which case there is nothing to tell the server.
// Once a start has been accepted the phase is Loading, and the call leaves the match alone.
void RealtimeManager::CancelMatch() {
    StartMatchMaked = false;
    if (!Searching()) return;
    ordered_json j;
    j["match"] = MatchInfo::MatchId;
    Emit("cancelMatch", j);
    Ch().phase = Phase::Idle;
    Stats.endNote = "cancelled";
}

void RealtimeManager::SendPos(const std::string& id, const engine::Vec3& pos) {
    (void)id;  // the server stamps the sender's handle itself
    if (!InMatch()) return;
    ordered_json j;
    j["match"] = MatchInfo::MatchId;
    j["xyz"] = FormatXyz(pos);
    // Sent as volatile: the link may drop a position rather than queue it, as the next one
    // replaces it. Only those the link took are counted.
    if (Emit("pos", j, true)) ++Stats.posSent;
}

void RealtimeManager::SendShot(const std::string& id, int slotNo, const std::string& targetId) {
    (void)id;
    if (!InMatch()) return;
    ordered_json j;
    j["match"] = MatchInfo::MatchId;
    j["slot"] = std::to_string(slotNo);
    // No target is sent as the word "null", and OnShot hands the text on unchanged, so the
    // RemoteShot hook has to recognise that word.
    j["target"] = targetId.empty() ? std::string("null") : targetId;
    if (Emit("shot", j)) ++Stats.shotsSent;
}

void RealtimeManager::SendRespawn(const std::string& id) {
    (void)id;
    if (!InMatch()) return;
    ordered_json j;
    j["match"] = MatchInfo::MatchId;
    if (Emit("respawn", j)) ++Stats.respawnsSent;
}

// A positive offset places the last sign of life in the future. At time 100 an offset of 5000
// stores 5100, so the silence is -5000 s and neither limit of the link watch is reached.
void RealtimeManager::UpdateLastPackTime(double offset) { LastDataRecievedTime = Now() + offset; }

// Makes strings and numbers read alike: both "slot":2 and "slot":"2" give 2, ready for ParseInt.
// Other JSON escapes stay as they are written, and invalid UTF-8 is replaced instead of throwing.
std::string RealtimeManager::ToString(const nlohmann::json& data, const char* field) {
    if (!data.is_object() || !data.contains(field)) return {};
    std::string text = data.at(field).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

RealtimeManager::Phase RealtimeManager::CurrentPhase() { return Ch().phase; }

// Disconnect comes first: it closes the link and sets the phase to Idle before the match data is
// cleared.
void RealtimeManager::Reset() {
    Disconnect();
    MatchInfo::MatchId.clear();
    MatchInfo::OperationUID = -1;
    MatchInfo::IamHost = false;
    MatchInfo::PlayersData.clear();
    MatchInfo::MyId.clear();
    MatchInfo::HostId.clear();
    MatchInfo::SceneNo = 0;
    ReqOpUID = -1;
    LastDataRecievedTime = 0;
    Stats = Counters{};
    Ch().started = Ch().hostSent = Ch().lostTold = false;
}

std::size_t RealtimeManager::DroppedOnLink() {
    const auto& s = Ch().socket;
    return s ? s->DroppedEvents() + s->DroppedSends() + s->DroppedVolatile() : 0;
}

// The one way out for messages. A set Emitter takes the place of the socket entirely, so it works
// with no link at all. False means that the message was not taken, as when no socket exists.
bool RealtimeManager::Emit(const std::string& event, const ordered_json& data, bool isVolatile) {
    const std::string text = data.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    if (Emitter) return Emitter(event, text, isVolatile);
    const auto& s = Ch().socket;
    if (!s) return false;
    return isVolatile ? s->EmitVolatile(event, text) : s->Emit(event, text);
}

// Polling comes first, so a connection reported in this frame sends the waiting request in the
// same frame. The flag is cleared before the request, which makes it go out once per wish.
void RealtimeManager::Step() {
    Channel& c = Ch();
    if (c.socket) c.socket->Poll();
    if (Connected && StartMatchMaked) {
        StartMatchMaked = false;
        RequestMatch(ReqOpUID);
    }
    // Covers REST answers that are slow or never come. SendStart sets hostSent, so this fires once
    // and later answers are ignored.
    if (c.phase == Phase::Forming && MatchInfo::IamHost && !c.hostSent && Now() > c.hostDeadline) {
        TarvikDebug::LogWarning("Realtime: the opponents did not arrive in time; starting with drawn bots");
        SendStart(std::nullopt);
    }
    WatchLink();
}

// Compares the time since the last sign of life with two limits. With 6 s of silence the indicator
// hook runs, and again on each further frame; beyond 10 s LostConnection is also called, but only
// once per flight.
void RealtimeManager::WatchLink() {
    Channel& c = Ch();
    const bool inStrike = InOnlineStrike ? InOnlineStrike() : DefaultInOnlineStrike();
    if (!inStrike) {
        c.watching = false;
        return;
    }
    if (!c.watching) {
        // A fresh start: the loading time is over, silence counts from now.
        c.watching = true;
        c.lostTold = false;
        // The only step from Loading to Flying. It rests on the strike being seen here, not on a
        // message from the server.
        if (c.phase == Phase::Loading) c.phase = Phase::Flying;
        UpdateLastPackTime(0);
        return;
    }
    const double silent = Now() - LastDataRecievedTime;
    if (silent > IndicatorSeconds) {
        ++Stats.indicatorFrames;
        if (ShowNoConnection) ShowNoConnection();
    }
    if (silent > LostSeconds && !c.lostTold) {
        c.lostTold = true;
        ++Stats.lostConnection;
        TarvikDebug::LogWarning("Realtime: no sign of the match server for 10 s; the mission ends");
        if (LostConnection) LostConnection();
    }
}

// Turns the text into JSON and picks the handler by name. Exceptions from parsing, handlers or
// hooks are logged here, so one bad message does not break the frame's update.
void RealtimeManager::Handle(const std::string& event, const std::string& text) {
    try {
        // Empty text becomes a JSON null, as link events may carry no data. That is why connect
        // and disconnect are matched before the test for an object.
        const auto data = text.empty() ? nlohmann::json() : engine::ParseOutsideJson<nlohmann::json>(text);
        if (data.is_discarded()) {
            TarvikDebug::LogWarning("Realtime: \"" + event + "\" data is not JSON");
            return;
        }
        if (event == "connected" || event == "connect") OnConnected();
        else if (event == "disconnect") OnDisconnected();
        else if (!data.is_object()) TarvikDebug::LogWarning("Realtime: \"" + event + "\" without an object");
        else if (event == "requestMatch") OnRequestMatch(data);
        else if (event == "startMatch") OnStartMatch(data);
        else if (event == "pos") OnPos(data);
        else if (event == "shot") OnShot(data);
        else if (event == "matchCancelled") OnMatchCancelled(data);
        else if (event == "playerLeft") OnPlayerLeft(data);
        else if (event == "error") OnError(data);
    } catch (const std::exception& e) {
        TarvikDebug::LogError("Realtime: \"" + event + "\" failed: " + e.what());
    }
}

// Two events lead here, and both may arrive for one link, so the log line is written only on the
// first.
void RealtimeManager::OnConnected() {
    if (!Connected) TarvikDebug::Log("Realtime: connected");
    Connected = true;
}

// A wish stored but not yet sent survives a drop: the phase is still Idle, Fail is not called, and
// Step sends it after the next connection.
void RealtimeManager::OnDisconnected() {
    Connected = false;
    // The server forgets a dropped socket's request; flights go on under the link watch.
    if (Searching()) Fail("connection lost", false);
}

// Accepts the server's offer and moves from Requested to Forming. A repeated offer finds another
// phase and is ignored, so it cannot replace the match being formed.
void RealtimeManager::OnRequestMatch(const nlohmann::json& data) {
    Channel& c = Ch();
    if (c.phase != Phase::Requested) {
        TarvikDebug::LogWarning("Realtime: a match offer while not searching is ignored");
        return;
    }
    const std::string matchId = ToString(data, "matchId").empty() ? ToString(data, "match") : ToString(data, "matchId");
    const std::string you = ToString(data, "you");
    int operation = -1;
    // A refusal names the offered match, so the server lets this player go from it.
    if (!matchId.empty()) MatchInfo::MatchId = matchId;
    // The rfind call tests for a leading "bot-". Such a handle is refused because CompleteRoster
    // would overwrite this player's own entry with a bot.
    if (matchId.empty() || you.empty() || you.rfind("bot-", 0) == 0 ||
        !ParseInt(ToString(data, "operation"), operation) || operation != ReqOpUID) {
        Fail("bad match offer", true);
        return;
    }
    if (SearchConnecting) SearchConnecting(true);
    MatchInfo::MatchId = matchId;
    MatchInfo::Left.clear();
    MatchInfo::MyId = you;
    MatchInfo::HostId = ToString(data, "host");
    MatchInfo::IamHost = MatchInfo::HostId == you;
    MatchInfo::OperationUID = operation;
    // The offered roster stays apart from MatchInfo::PlayersData, which is filled only when a
    // start has been checked.
    c.offered = ToString(data, "playersData");
    c.phase = Phase::Forming;
    c.started = false;
    c.hostSent = false;
    // Callbacks still out for an earlier offer hold the old number and drop themselves when they
    // compare it with this one.
    ++c.hostRound;
    // Called last, since SendStart requires the Forming phase and would do nothing if an answer
    // came back before it was set.
    if (MatchInfo::IamHost) HostCompletes();
}

// Gathers profiles for the bots in two requests: first the ids of possible opponents, then their
// profiles. If either brings nothing usable, the match still starts, with bots filled without a
// profile.
void RealtimeManager::HostCompletes() {
    Channel& c = Ch();
    c.hostDeadline = Now() + HostRosterSeconds;
    const std::uint64_t round = c.hostRound;
    const int mm = LiveProfile::Client ? LiveProfile::Client->mm_score : 0;
    PacketManager::FindOpponents(mm, MaxParticipants, [round](const std::optional<std::string>& ids) {
        // Two ways to be too late: the round differs when a newer offer has come, and hostSent is
        // set when the deadline has already started this match.
        if (round != Ch().hostRound || Ch().hostSent) return;
        std::vector<std::string> list;
        if (ids) {
            const auto arr = engine::ParseOutsideJson<nlohmann::json>(*ids);
            if (arr.is_array()) {
                for (const auto& v : arr) {
                    // An id may come as a plain string or as the "_id" of an object; other
                    // elements are skipped.
                    if (v.is_string()) list.push_back(v.get<std::string>());
                    else if (v.is_object() && v.contains("_id") && v["_id"].is_string()) list.push_back(v["_id"]);
                }
            }
        }
        if (list.empty()) {
            SendStart(std::nullopt);
            return;
        }
        PacketManager::ClientMultiLoad(
            list, "_id name score fighter_id missile_slot_1 missile_slot_2 missile_slot_3 mm_score", "score", -1,
            [round](const std::optional<std::string>& profiles) {
                // Checked again, because the deadline or a new offer may have come while this
                // second request was out.
                if (round != Ch().hostRound || Ch().hostSent) return;
                SendStart(profiles);
            });
    });
}

// Reached from both REST answers and from the deadline, but sends at most once per match, and not
// at all if the search ended in the meantime. It does not start the mission here; the host waits
// for "startMatch" like everyone else.
void RealtimeManager::SendStart(const std::optional<std::string>& profiles) {
    Channel& c = Ch();
    if (c.hostSent || c.phase != Phase::Forming) return;
    c.hostSent = true;
    const int league = LiveProfile::Client ? CommonDB::TrophyToLeague(LiveProfile::Client->score) : 0;
    ordered_json j;
    j["match"] = MatchInfo::MatchId;
    j["operation"] = std::to_string(MatchInfo::OperationUID);
    j["sceneNo"] = std::to_string(ChooseScene(MatchInfo::OperationUID, league));
    j["playersData"] = CompleteRoster(c.offered, profiles, MatchInfo::OperationUID);
    Emit("startMatch", j);
}

// The entry to the mission for host and guests alike. A start that does not belong to the forming
// match is only ignored, so the right one can still come, while bad data for this match ends the
// search and tells the server.
void RealtimeManager::OnStartMatch(const nlohmann::json& data) {
    Channel& c = Ch();
    const std::string match = ToString(data, "match");
    if (!Searching() || c.phase != Phase::Forming || c.started || match != MatchInfo::MatchId) {
        ++Stats.startsRefused;
        TarvikDebug::LogWarning("Realtime: a start that is late, repeated or of another match is ignored");
        return;
    }
    int operation = -1, scene = -1;
    std::string why;
    const std::string roster = ToString(data, "playersData");
    std::vector<SharedPlayerData> entries;
    if (!ParseInt(ToString(data, "operation"), operation) || operation < 2 || operation > 4 ||
        operation != MatchInfo::OperationUID) {
        why = "operation";
    } else if (!ParseInt(ToString(data, "sceneNo"), scene) || scene < 1 || scene > 7) {
        why = "scene";
    } else {
        // The result need not be read: why is filled on each refusal and stays empty on success,
        // and the test below relies on that.
        ValidRoster(roster, MatchInfo::MyId, &entries, &why);
    }
    if (!why.empty()) {
        ++Stats.startsRefused;
        TarvikDebug::LogWarning("Realtime: the match start is refused: " + why);
        Fail("bad match data", true);
        return;
    }
    c.started = true;
    ++Stats.startsAccepted;
    // Rebuilds the roster in one fixed form without empty entries: "a##b" becomes "a#b#".
    std::string normal;
    for (const auto& e : Split(roster, '#'))
        if (!e.empty()) normal += e + "#";
    MatchInfo::PlayersData = normal;
    MatchInfo::SceneNo = scene;
    UpdateLastPackTime(5000);  // the loading time; the link watch restarts on the strike
    c.phase = Phase::Loading;
    c.watching = false;
    PacketManager::MissionStart();
    // Called last, so that roster, scene and phase are in place for the mission that the hook
    // loads.
    if (StartMission) StartMission(operation, scene);
}

void RealtimeManager::OnPos(const nlohmann::json& data) {
    if (!InMatch() || ToString(data, "match") != MatchInfo::MatchId) return;
    const std::string id = ToString(data, "id");
    // The server sends this player's own positions back, and such an echo counts as a sign of
    // life. Positions of others do not refresh the time, so silence means that this client's own
    // messages no longer make the round trip.
    if (id == MatchInfo::MyId) {
        ++Stats.posEchoes;
        UpdateLastPackTime(0);
        return;
    }
    const auto pos = ParseXyz(ToString(data, "xyz"));
    if (!pos || id.empty()) {
        ++Stats.posRefused;
        return;
    }
    ++Stats.posReceived;
    // With 16 senders stored, a new one is not counted by name, but its position is still passed
    // on.
    if (Stats.posFrom.size() < 16 || Stats.posFrom.count(id)) ++Stats.posFrom[id];  // bounded: a roster has 8
    if (RemotePos) RemotePos(id, *pos);
}

void RealtimeManager::OnShot(const nlohmann::json& data) {
    if (!InMatch() || ToString(data, "match") != MatchInfo::MatchId) return;
    const std::string id = ToString(data, "id");
    if (id == MatchInfo::MyId) {
        UpdateLastPackTime(0);
        return;
    }
    int slot = 0;
    // Slots run from 1 to 4. A shot with another slot or without a sender is dropped before it is
    // counted.
    if (id.empty() || !ParseInt(ToString(data, "slot"), slot) || slot < 1 || slot > 4) return;
    ++Stats.shotsReceived;
    if (RemoteShot) RemoteShot(id, slot, ToString(data, "target"));
}

void RealtimeManager::OnMatchCancelled(const nlohmann::json& data) {
    if (!Searching() || ToString(data, "match") != MatchInfo::MatchId) return;
    const std::string reason = ToString(data, "reason");
    // The server ended the match itself, so no cancel message is sent back.
    Fail(reason.empty() ? std::string("cancelled") : reason, false);
}

void RealtimeManager::OnPlayerLeft(const nlohmann::json& data) {
    if (!InMatch() || ToString(data, "match") != MatchInfo::MatchId) return;
    const std::string id = ToString(data, "id");
    if (id.empty() || id == MatchInfo::MyId) return;
    // insert reports false for an id already in the set, so a repeated message neither counts nor
    // calls the hook again.
    if (!MatchInfo::Left.insert(id).second) return;  // announced once
    ++Stats.playersLeft;
    if (PlayerLeft) PlayerLeft(id);
}

// During a flight a refusal is only logged; it ends nothing but a running search.
void RealtimeManager::OnError(const nlohmann::json& data) {
    const std::string reason = ToString(data, "reason");
    TarvikDebug::LogWarning("Realtime: the match server refused: " + reason);
    if (Searching()) Fail(reason.empty() ? std::string("refused") : reason, false);
}

// The common end of a failed search. SearchFailed is called last, after the phase and the flag are
// reset, so a hook that starts a new search at once does not have it undone here.
void RealtimeManager::Fail(const std::string& reason, bool tellServer) {
    if (tellServer) {
        ordered_json j;
        j["match"] = MatchInfo::MatchId;
        Emit("cancelMatch", j);
    }
    Ch().phase = Phase::Idle;
    StartMatchMaked = false;
    Stats.endNote = reason;
    TarvikDebug::LogWarning("Realtime: no match: " + reason);
    if (SearchFailed) SearchFailed(reason);
}

// Humans use up a place in the profile list too. With "me#bot-1##bot-2#" and profiles A, B, C,
// "me" is 0 and leaves A unused, bot-1 takes B, the empty piece is skipped and bot-2 takes C.
std::string RealtimeManager::CompleteRoster(const std::string& playersData, const std::optional<std::string>& profiles,
                                            int opUID) {
    nlohmann::json loaded;
    if (profiles) loaded = engine::ParseOutsideJson<nlohmann::json>(*profiles);
    // A missing or malformed answer becomes an empty list, so the bots are filled without a
    // profile instead of the roster failing.
    if (!loaded.is_array()) loaded = nlohmann::json::array();
    std::string out;
    std::size_t n = 0;
    for (const auto& entry : Split(playersData, '#')) {
        if (entry.empty()) continue;
        SharedPlayerData d(entry);
        if (d.id.rfind("bot-", 0) == 0) {
            SharedPlayerData::ProfileMap map;
            const bool have = n < loaded.size() && loaded[n].is_object();
            if (have) {
                for (const auto& [k, v] : loaded[n].items()) {
                    // Strings are taken as they are, because dump would wrap them in quotes;
                    // numbers and other values become their JSON text.
                    std::string text = v.is_string() ? v.get<std::string>() : v.dump();
                    map[k] = text;
                }
            }
            d.FillOnlineBot(opUID, have ? &map : nullptr);
        }
        out += d.Serialize() + "#";
        ++n;
    }
    return out;
}

// Gives 1 to 6 by league, or 7 for operation 4. SpecificOnlineScene overrides both and must lie
// within 1 to 7, because OnStartMatch refuses other scenes.
int RealtimeManager::ChooseScene(int opUID, int league) {
    int scene = 1;
    if (opUID == 4) {
        scene = 7;
    } else if (league > 1) {
        // An empty range (league 0 or 1) draws nothing.
        scene = std::clamp(StaticClass::RandomInt(1, league), 1, 6);
    }
    if (SpecificOnlineScene > 0) scene = SpecificOnlineScene;
    return scene;
}

// Stops at the first broken rule and names it in why. The entries go to out only on full success,
// so a refused roster leaves the caller's list untouched.
bool RealtimeManager::ValidRoster(const std::string& playersData, const std::string& myId,
                                  std::vector<SharedPlayerData>* out, std::string* why) {
    const auto refuse = [&](const std::string& w) {
        if (why) *why = "roster: " + w;
        return false;
    };
    std::vector<SharedPlayerData> entries;
    std::set<std::string> ids;
    std::map<int, int> perTeam;
    bool mine = false;
    for (const auto& entry : Split(playersData, '#')) {
        if (entry.empty()) continue;
        SharedPlayerData d;
        // Emptied first, so an entry that brings no id is caught by the test below whatever the
        // default id is.
        d.id.clear();
        if (!d.Deserialize(entry) || d.id.empty()) return refuse("an unreadable entry");
        if (!d.InDatabase()) return refuse("a fighter or slot out of range");
        if (d.team < 0 || d.team > 7) return refuse("a team out of range");
        if (!ids.insert(d.id).second) return refuse("a repeated id");
        // The count includes this entry, so the eighth player in one team is refused. A full
        // roster of 8 therefore has at least two teams.
        if (++perTeam[d.team] > MaxParticipants - 1) return refuse("more than 7 in a team");
        mine = mine || d.id == myId;
        entries.push_back(std::move(d));
        // Tested inside the loop, so an overlong roster is given up at the ninth entry instead of
        // being read to its end.
        if (int(entries.size()) > MaxParticipants) return refuse("more than 8 entries");
    }
    if (!mine) return refuse("no entry of this player");
    if (out) *out = std::move(entries);
    return true;
}

// "1,2.5,-3" is accepted; "1,2" and "1,2,3," are refused for having two and four parts. One bad
// number refuses the whole position.
std::optional<engine::Vec3> RealtimeManager::ParseXyz(const std::string& xyz) {
    const auto parts = Split(xyz, ',');
    if (parts.size() != 3) return std::nullopt;
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const std::string& p = parts[std::size_t(i)];
        const char* end = p.data() + p.size();
        auto [at, ec] = std::from_chars(p.data(), end, v[i]);
        // from_chars also reads "inf" and "nan", so the number must be tested for being finite as
        // well.
        if (ec != std::errc() || at != end || p.empty() || !std::isfinite(v[i])) return std::nullopt;
        if (std::fabs(v[i]) > PositionLimit) return std::nullopt;
    }
    return engine::Vec3{v[0], v[1], v[2]};
}

// Writes the form that ParseXyz reads: (1.5, 0, -20) becomes "1.5,0,-20". to_chars ignores the
// locale, so a decimal comma cannot clash with the separator.
std::string RealtimeManager::FormatXyz(const engine::Vec3& pos) {
    std::string out;
    const float v[3] = {pos.x, pos.y, pos.z};
    for (int i = 0; i < 3; ++i) {
        char buf[32];
        // A coordinate that is not finite is sent as 0, since ParseXyz on the other side would
        // refuse all three.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v[i]) ? v[i] : 0.f);
        if (i) out += ',';
        out.append(buf, ec == std::errc() ? end : buf);
    }
    return out;
}
