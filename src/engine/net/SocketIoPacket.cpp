/*
 * Builds connection endpoints from server URLs, turns incoming text messages into packets and
 * writes outgoing events as message text. Nothing here keeps state, so the functions can be called
 * in any order. Decoding works in two levels: the first character is the Engine.IO type, and for
 * type '4' the second is the Socket.IO type of the message inside. A rejected URL gives nullopt,
 * broken message text gives a Malformed packet, and unusable event data gives an empty string.
 */
#include "engine/net/SocketIoPacket.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <utility>
#include "engine/base/JsonDepth.h"

namespace engine::sio {
namespace {

using Json = nlohmann::ordered_json;  // keeps the members in the sender's order

// The replace handler turns invalid UTF-8 into a replacement character; the default handler would
// throw on it.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The limit of five digits keeps std::stoi in ParseUrl within range, so that the 65535 check there
// can run without an exception.
bool Digits(const std::string& s) {
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
    });
}

}  // namespace

// The port is left out when it is the scheme's default. Host "::1" with port "8080" gives
// "[::1]:8080"; port "443" under TLS gives the host alone.
std::string Endpoint::HostHeader() const {
    const bool defaultPort = port == (tls ? "443" : "80");
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + (defaultPort ? "" : ":" + port);
}

std::optional<Endpoint> ParseUrl(const std::string& url) {
    Endpoint e;
    std::string rest;
    for (auto [prefix, tls] : {std::pair{"http://", false}, {"ws://", false}, {"https://", true}, {"wss://", true}}) {
        const std::string p = prefix;
        if (url.size() > p.size() && url.compare(0, p.size(), p) == 0) {
            e.tls = tls;
            rest = url.substr(p.size());
            break;
        }
    }
    if (rest.empty() || rest.find_first_of("\r\n \t") != std::string::npos) return std::nullopt;
    const auto pathAt = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, pathAt);
    std::string path = pathAt == std::string::npos ? "" : rest.substr(pathAt);
    // User info before '@' is refused; otherwise it would be taken as part of the host.
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        e.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            e.port = authority.substr(close + 2);
        }
    } else {
        // An IPv6 address without brackets fails here: "fe80::1" splits into host "fe80" and port
        // ":1", which is not all digits.
        const auto colon = authority.find(':');
        e.host = authority.substr(0, colon);
        if (colon != std::string::npos) e.port = authority.substr(colon + 1);
    }
    if (e.port.empty()) e.port = e.tls ? "443" : "80";
    if (e.host.empty() || !Digits(e.port) || std::stoi(e.port) > 65535) return std::nullopt;
    // The fragment goes first, so a '?' behind '#' is not mistaken for a query: "/a#b?c" becomes
    // "/a".
    if (const auto hash = path.find('#'); hash != std::string::npos) path.resize(hash);
    std::string query;
    if (const auto q = path.find('?'); q != std::string::npos) {
        query = path.substr(q + 1);
        path.resize(q);
    }
    if (path.empty() || path == "/") path = "/socket.io/";
    if (path.back() != '/') path.push_back('/');
    e.target = path + "?EIO=4&transport=websocket" + (query.empty() ? "" : "&" + query);
    return e;
}

Packet Decode(std::string_view msg) {
    Packet p;
    const Packet malformed{Packet::Type::Malformed, {}, {}};
    if (msg.empty()) return p;
    switch (msg[0]) {
        case '0': {
            const Json open = engine::ParseOutsideJson<Json>(msg.substr(1));
            if (!open.is_object()) return malformed;
            p.type = Packet::Type::Open;
            auto number = [&](const char* key, long fallback) {
                const auto it = open.find(key);
                // A missing, non-integer, zero or negative interval keeps the default from Packet,
                // so a sloppy handshake still leaves a usable heartbeat.
                return it != open.end() && it->is_number_integer() && it->get<long>() > 0 ? it->get<long>() : fallback;
            };
            p.pingInterval = number("pingInterval", p.pingInterval);
            p.pingTimeout = number("pingTimeout", p.pingTimeout);
            return p;
        }
        case '1':
            p.type = Packet::Type::Close;
            return p;
        case '2':
            p.type = Packet::Type::Ping;
            p.data = std::string(msg.substr(1));
            return p;
        case '4':
            break;
        default:
            return p;
    }
    if (msg.size() < 2) return malformed;
    std::string_view body = msg.substr(2);
    if (!body.empty() && body.front() == '/') {  // only the default namespace is ours
        const auto comma = body.find(',');
        // "40/admin,{}" is returned as Ignore, while "40/,{}" goes on with the body "{}".
        if (body.substr(0, comma) != "/") return p;
        body.remove_prefix(comma == std::string_view::npos ? body.size() : comma + 1);
    }
    switch (msg[1]) {
        case '0':
            p.type = Packet::Type::Connect;
            p.data = body.empty() ? "{}" : std::string(body);
            return p;
        case '1':
            p.type = Packet::Type::Disconnect;
            return p;
        // An event may carry an acknowledgement id before its array. In 427["hi",1] the 7 is
        // skipped, the event is "hi" and data is "1"; arguments after the second element are
        // dropped.
        case '2': {
            while (!body.empty() && std::isdigit(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
            const Json args = engine::ParseOutsideJson<Json>(body);
            if (!args.is_array() || args.empty() || !args[0].is_string()) return malformed;
            p.type = Packet::Type::Event;
            p.event = args[0].get<std::string>();
            if (args.size() > 1) p.data = Dump(args[1]);
            return p;
        }
        case '4':
            p.type = Packet::Type::ConnectError;
            p.data = body.empty() ? "null" : std::string(body);
            return p;
        default:
            return p;
    }
}

std::string EncodeEvent(const std::string& event, const std::string& data) {
    // The data is spliced into the array as raw text, so it must be one complete JSON value. "1,2"
    // is refused, as it would otherwise become two arguments.
    if (!data.empty() && !Json::accept(data)) return {};
    return "42[" + JsonString(event) + (data.empty() ? "" : "," + data) + "]";
}

std::string JsonString(const std::string& text) { return Dump(Json(text)); }

}  // namespace engine::sio
