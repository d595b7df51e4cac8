/*
 * Runs the Socket.IO packet codec and the server address parser on fixed inputs and checks the
 * results field by field. Decoding and address parsing are table driven: a row holds an input with
 * its expected fields, and the input is printed when a check fails. Encoding is compared with
 * literal text, then checked by feeding an encoded event back into Decode. No connection is
 * opened.
 */
#include "engine/net/SocketIoPacket.h"

#include <gtest/gtest.h>

namespace {

using engine::sio::Decode;
using engine::sio::EncodeEvent;
using engine::sio::Packet;
using engine::sio::ParseUrl;
using Type = Packet::Type;

TEST(SocketIoPacket, DecodesEveryPacketKind) {
    struct Case {
        const char* message;
        Type type;
        const char* event;
        const char* data;
    };
    // Leading digits pick the kind: 4 wraps a second digit, so 42 is an event while a lone 4 is
    // malformed. In 4212["ack",1] the 12 is dropped, "ack" becomes the event and 1 the data. Data
    // is the text of the second element with its key order kept, so b stays ahead of a, and a
    // third element is dropped.
    const Case cases[] = {
        {R"(0{"sid":"x","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000000})", Type::Open, "", ""},
        {"1", Type::Close, "", ""},
        {"2", Type::Ping, "", ""},
        {"2probe", Type::Ping, "", "probe"},
        {"3", Type::Ignore, "", ""},
        {R"(40{"sid":"abc"})", Type::Connect, "", R"({"sid":"abc"})"},
        {"40", Type::Connect, "", "{}"},
        {"41", Type::Disconnect, "", ""},
        {R"(42["pos",{"id":"7","xyz":"1,2,3"}])", Type::Event, "pos", R"({"id":"7","xyz":"1,2,3"})"},
        {R"(42["connected"])", Type::Event, "connected", ""},
        {R"(4212["ack",1])", Type::Event, "ack", "1"},  // ack id before the array
        {R"(42["name",{"b":1,"a":2},"second"])", Type::Event, "name", R"({"b":1,"a":2})"},
        {R"(42["fa",{"n":"خلبان"}])", Type::Event, "fa", R"({"n":"خلبان"})"},
        {R"(42/,["slash",1])", Type::Event, "slash", "1"},  // the default namespace spelt out
        {R"(42/admin,["other",1])", Type::Ignore, "", ""},
        {R"(44{"message":"no"})", Type::ConnectError, "", R"({"message":"no"})"},
        {R"(43["x"])", Type::Ignore, "", ""},
        {R"(42[1,2])", Type::Malformed, "", ""},
        {R"(42["unterminated")", Type::Malformed, "", ""},
        {"42", Type::Malformed, "", ""},
        {"0notjson", Type::Malformed, "", ""},
        {"4", Type::Malformed, "", ""},
        {"", Type::Ignore, "", ""},
    };
    for (const auto& c : cases) {
        const Packet p = Decode(c.message);
        EXPECT_EQ(p.type, c.type) << c.message;
        EXPECT_EQ(p.event, c.event) << c.message;
        EXPECT_EQ(p.data, c.data) << c.message;
    }
    // Reads the Open row by index, so that row must stay first in the table.
    const Packet open = Decode(cases[0].message);
    EXPECT_EQ(open.pingInterval, 300);
    EXPECT_EQ(open.pingTimeout, 200);
    // A value of the wrong type and a missing one both fall back to the defaults.
    const Packet defaults = Decode(R"(0{"pingInterval":"soon"})");
    EXPECT_EQ(defaults.pingInterval, 25000);
    EXPECT_EQ(defaults.pingTimeout, 20000);
}

TEST(SocketIoPacket, EncodesEventsAndRefusesBadData) {
    EXPECT_EQ(EncodeEvent("pos", R"({"id":"1"})"), R"(42["pos",{"id":"1"}])");
    EXPECT_EQ(EncodeEvent("kick", ""), R"(42["kick"])");
    EXPECT_EQ(EncodeEvent("quote\"d", "1"), R"(42["quote\"d",1])");
    // Data must be one complete JSON value; otherwise the result is an empty string rather than a
    // broken packet.
    EXPECT_EQ(EncodeEvent("x", "{broken"), "");
    EXPECT_EQ(EncodeEvent("x", R"({"a":1} trailing)"), "");
    // What goes out comes back the same.
    const Packet back = Decode(EncodeEvent("نام", R"({"z":"1","a":"2"})"));
    EXPECT_EQ(back.event, "نام");
    EXPECT_EQ(back.data, R"({"z":"1","a":"2"})");
}

TEST(SocketIoPacket, ParsesServerAddresses) {
    struct Case {
        const char* url;
        bool ok;
        bool tls;
        const char* host;
        const char* port;
        const char* target;
        const char* hostHeader;
    };
    const char* kDefault = "/socket.io/?EIO=4&transport=websocket";
    // Without a port the scheme decides, 80 or 443, and the Host header then leaves it out. A path
    // of /rt gains a closing slash, and the caller's query follows the fixed parameters. An IPv6
    // host loses its brackets for connecting but keeps them in the header. Port 99999 is refused
    // because it exceeds 65535.
    const Case cases[] = {
        {"http://127.0.0.1:3000", true, false, "127.0.0.1", "3000", kDefault, "127.0.0.1:3000"},
        {"ws://example.org", true, false, "example.org", "80", kDefault, "example.org"},
        {"https://example.org/", true, true, "example.org", "443", kDefault, "example.org"},
        {"wss://example.org:8443/rt?token=a", true, true, "example.org", "8443",
         "/rt/?EIO=4&transport=websocket&token=a", "example.org:8443"},
        {"http://[::1]:81", true, false, "::1", "81", kDefault, "[::1]:81"},
        {"ftp://example.org", false, false, "", "", "", ""},
        {"http://", false, false, "", "", "", ""},
        {"http://host:port", false, false, "", "", "", ""},
        {"http://host:99999", false, false, "", "", "", ""},
        {"http://user:pw@host", false, false, "", "", "", ""},
        {"http://host/a b", false, false, "", "", "", ""},
        {"http://[::1", false, false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto e = ParseUrl(c.url);
        ASSERT_EQ(e.has_value(), c.ok) << c.url;
        // A refused address has no fields to compare.
        if (!e) continue;
        EXPECT_EQ(e->tls, c.tls) << c.url;
        EXPECT_EQ(e->host, c.host) << c.url;
        EXPECT_EQ(e->port, c.port) << c.url;
        EXPECT_EQ(e->target, c.target) << c.url;
        EXPECT_EQ(e->HostHeader(), c.hostHeader) << c.url;
    }
}

}  // namespace
