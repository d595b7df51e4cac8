#pragma once
// Engine.IO 4 / Socket.IO 5 text packets and server addresses, kept apart from
// the transport so the codec has no Boost in it and can be tested on its own.
#include <optional>
#include <string>
#include <string_view>

namespace engine::sio {

struct Endpoint {
    bool tls = false;
    std::string host;    // without brackets for IPv6
    std::string port;
    std::string target;  // "/socket.io/?EIO=4&transport=websocket[&query]"
    std::string HostHeader() const;
};

// "http(s)://" or "ws(s)://" host[:port][/path][?query]; nullopt when unusable.
std::optional<Endpoint> ParseUrl(const std::string& url);

struct Packet {
    enum class Type {
        Open,          // "0{...}": heartbeat in pingInterval / pingTimeout (ms)
        Close,         // "1"
        Ping,          // "2": answer "3" + data
        Connect,       // "40{sid}": data = the JSON object
        Disconnect,    // "41": the server left the namespace
        Event,         // "42[name, data]": data = JSON text of the first argument or empty
        ConnectError,  // "44{...}"
        Ignore,        // pong, noop, acks, binary, other namespaces
        Malformed,
    };
    Type type = Type::Ignore;
    std::string event;
    std::string data;
    long pingInterval = 25000;
    long pingTimeout = 20000;
};

Packet Decode(std::string_view message);

// "42[\"event\",data]"; empty when data is neither empty nor valid JSON.
std::string EncodeEvent(const std::string& event, const std::string& data);

// A JSON string literal of text (raw UTF-8, no escapes beyond the needed ones).
std::string JsonString(const std::string& text);

}  // namespace engine::sio
