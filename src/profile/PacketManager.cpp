/*
 * Sends queued server requests one at a time and matches each answer to its request. Enqueue
 * stamps a packet with a serial and a request key, Update hands the head to Sender and repeats it
 * when Timer runs out, and OnAnswer pops the head when the serial fits and passes the result to
 * its callback. Timer and Retry describe the current head, so the code that removes a head resets
 * both. Paths and bodies go through the Redact functions before they are logged.
 */
#include "profile/PacketManager.h"

#include <nlohmann/json.hpp>
#include <regex>

#include "engine/crypto/Random.h"
#include "profile/GameClient.h"
#include "services/LinkCheck.h"
#include "services/TarvikDebug.h"
#include "engine/base/JsonDepth.h"

float PacketManager::TimeOut = 10;
float PacketManager::Timer = 0;
int PacketManager::Retry = 0;
int PacketManager::MaxLeaderBoardUsers = 100;
PacketManager::SendFn PacketManager::Sender;
std::function<GameClient*()> PacketManager::LiveClient;
std::function<void()> PacketManager::ProfileReplaced;
std::function<void()> PacketManager::ShowNoConnection;
std::function<void()> PacketManager::PlayerInfoChanged;
std::function<void()> PacketManager::CloseDialog;
std::function<std::int64_t()> PacketManager::Now;

namespace {
std::deque<PacketManager::Packet>& Q() {
    static std::deque<PacketManager::Packet> q;
    return q;
}
// Not reset by ClearQueue: a late answer to a cleared packet must not match the serial of a newer
// one.
std::uint64_t gSerial = 0;
int gNoConnection = 0;
std::string gAnsweredId;

bool IsHex24(const std::string& s) {
    if (s.size() != 24) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void Call(const PacketManager::Answer& cb, const std::optional<std::string>& text, const std::string& path) {
    if (!cb) return;
    // A standard exception from a callback ends here in the log instead of unwinding through
    // Update or the sender.
    try {
        cb(text);
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("Call Back Error : ") + e.what() + "\nReqUrl: " + path + "\n");
    }
}
}  // namespace

const char* PacketTypeName(PacketType type) { return type == PacketType::Online ? "Online" : "Offline"; }

int PacketManager::NoConnectionCount() { return gNoConnection; }
const std::string& PacketManager::AnsweredId() { return gAnsweredId; }
const std::deque<PacketManager::Packet>& PacketManager::Queue() { return Q(); }

void PacketManager::ClearQueue() {
    Q().clear();
    Timer = 0;
    Retry = 0;
    invRedeemPending_ = false;  // its answer will never come
}

std::string PacketManager::NewRequestKey() {
    static const char* hex = "0123456789abcdef";
    std::string key;
    if (auto bytes = engine::RandomBytes(16)) {
        // The high half of each byte comes first: 0xA7 adds "a7", so 16 bytes give 32 digits.
        for (std::uint8_t b : *bytes) {
            key += hex[b >> 4];
            key += hex[b & 15];
        }
    }
    return key;
}

void PacketManager::Enqueue(Packet packet) {
    packet.Serial = ++gSerial;
    if (packet.RequestKey.empty()) packet.RequestKey = NewRequestKey();
    Q().push_back(std::move(packet));
}

std::string PacketManager::Segment(const std::string& value) {
    // PercentEncode leaves dots as they are, so ".." would reach the path as a step upwards; here
    // it becomes "%2E%2E".
    if (!value.empty() && value.find_first_not_of('.') == std::string::npos) {
        std::string dots;
        for (std::size_t i = 0; i < value.size(); ++i) dots += "%2E";
        return dots;
    }
    return LinkCheck::PercentEncode(value);
}

// Splits at slashes, masks single parts and joins them again: "client_restore/1234/ab12cd3-4567"
// is logged as "client_restore/1234/ab...(12)".
std::string PacketManager::RedactPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto at = path.find('/', start);
        parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        // The account id anywhere, the old restore code (user name) after the number.
        if (IsHex24(part) || (parts[0] == "client_restore" && i == 2))
            part = GameClient::Masked(part);
        out += (i ? "/" : "") + part;
    }
    return out;
}

std::string PacketManager::RedactBody(const std::string& body) {
    static const char* secretKeys[] = {"_id", "id", "client_id", "client_un", "host", "code"};
    std::string out;
    nlohmann::ordered_json j = engine::ParseOutsideJson<nlohmann::ordered_json>(body);
    // An object has its top-level secret texts masked by key. Other input, such as an array or
    // broken JSON, has each run of 24 hex digits replaced instead.
    if (j.is_object()) {
        for (const char* k : secretKeys)
            if (j.contains(k) && j[k].is_string()) j[k] = GameClient::Masked(j[k].get<std::string>());
        out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        static const std::regex hex24("[0-9a-fA-F]{24}");
        // The cut to 4096 bytes bounds the work of the regular expression on a large answer.
        out = std::regex_replace(body.substr(0, 4096), hex24, "<id>");
    }
    constexpr std::size_t cap = 300;
    // The number in brackets is the size of the whole original body, not of the redacted text.
    if (out.size() > cap) out = out.substr(0, cap) + "...(" + std::to_string(body.size()) + " bytes)";
    return out;
}

bool PacketManager::Offline = false;

void PacketManager::Update(float deltaTime) {
    auto& q = Q();
    if (q.empty()) return;
    if (Offline) {
        static bool said = false;
        if (!said) TarvikDebug::Log("The game is offline: no request is sent; changes stay in the local save");
        said = true;
        std::deque<Packet> held;
        // The packets move to a local queue first, because a callback may enqueue new ones while
        // the loop runs.
        held.swap(q);
        Timer = 0;
        Retry = 0;
        for (Packet& p : held)
            if (p.PType == PacketType::Online) Call(p.Callback, std::nullopt, RedactPath(p.Url));
        return;
    }
    // Timer is 0 for a new head, so it goes out at once. With TimeOut 10 and frames of 0.5, the
    // first call leaves 9.5, the twentieth 0, and the twenty-first sends again.
    if (Timer <= 0) {
        Packet& head = q.front();
        if (!head.UrlPrefix.empty()) {
            std::string id = GameClient::MainId();
            if (id == "-" || (head.Kind == "PUT" && ServerCopyPending())) {
                // No account yet (or its server copy is still awaited): an update
                // now would name no account, or overwrite it with the default profile.
                TarvikDebug::Log("Account request not sent: " +
                                     std::string(id == "-" ? "no account id yet" : "the server copy is awaited"),
                                 DebugMODE::ExtendedDebug);
                // Moved out before the pop, which ends the life of what head refers to; the
                // callback may then change the queue freely.
                Packet dropped = std::move(head);
                q.pop_front();
                Timer = 0;
                Retry = 0;
                Call(dropped.Callback, std::nullopt, dropped.UrlPrefix);
                return;
            }
            head.SentId = id;
            head.Url = head.UrlPrefix + Segment(id);
        }
        TarvikDebug::Log("ReqUrl: " + RedactPath(head.Url) + "\n", DebugMODE::ExtendedDebug);
        // Timer and Retry are set before Sender runs, so an answer arriving inside that call can
        // reset them for the next packet without being overwritten.
        Timer = TimeOut;
        ++Retry;
        // The answer handler keeps the serial rather than a reference, since the packet may be
        // gone when the answer comes.
        const std::uint64_t serial = head.Serial;
        if (Sender) {
            Sender(head, [serial](int code, const std::string& text) { OnAnswer(serial, code, text); });
        }
    }
    Timer -= deltaTime;
}

void PacketManager::OnAnswer(std::uint64_t serial, int code, const std::string& text) {
    auto& q = Q();
    if (q.empty() || q.front().Serial != serial) {
        TarvikDebug::Log("A second answer to a packet already completed was ignored", DebugMODE::ExtendedDebug);
        return;
    }
    // The packet leaves the queue before its callback runs, so the callback can enqueue or clear
    // without touching it.
    Packet p = std::move(q.front());
    q.pop_front();
    Timer = 0;
    Retry = 0;
    gAnsweredId = p.SentId;
    const std::string path = RedactPath(p.Url);
    if (code == 200) {
        TarvikDebug::Log("code[" + std::to_string(code) + "] ReqUrl :" + path + "\n" + RedactBody(text) + "\n",
                         DebugMODE::ExtendedDebug);
        Call(p.Callback, text, path);
        return;
    }
    std::string extra = p.ExtraInfo.empty() ? "" : p.ExtraInfo;
    TarvikDebug::LogWarning("Is User Offline? " + p.Kind + ":" + path + " " + extra + " " + PacketTypeName(p.PType),
                            DebugMODE::ExtendedDebug);
    std::string line = "code[" + std::to_string(code) + "] ReqUrl: " + path + "\n" + RedactBody(text) + "\n";
    // No answer at all is the normal offline case; an error status is a fault.
    if (code == 0) TarvikDebug::LogWarning(line, DebugMODE::ExtendedDebug);
    else TarvikDebug::LogError(line, DebugMODE::ExtendedDebug);
    if (p.PType == PacketType::Online) {
        ++gNoConnection;
        if (ShowNoConnection) ShowNoConnection();
    }
    if (p.Retry) {
        // Goes back with the same serial and request key and without running the callback; with
        // Timer at 0 the next Update sends it again.
        q.push_front(std::move(p));
        return;
    }
    Call(p.Callback, std::nullopt, path);
}
