#pragma once
// Socket.IO 5 client (Engine.IO 4, WebSocket transport only) for the match
// server. The connection runs on a background thread; received events wait in
// a queue until Poll(), called once per frame on the main thread, hands them
// to the handlers. Handlers belong to the client, not to a connection, so they
// stay registered across reconnects. Event data travels as JSON text.
//
// Besides the server's own events, two local ones can be handled:
// "connect" (data: {"sid":...}) and "disconnect" (data: the reason as a JSON string).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct SocketIoOptions {
    bool reconnect = true;
    double reconnectDelayMin = 0.5;  // seconds; doubles after each failed try
    double reconnectDelayMax = 10;
    double connectTimeout = 10;      // TCP + TLS + WebSocket + namespace
    std::size_t maxMessageBytes = 1u << 20;
    std::string extraCaFile;         // PEM certificates trusted besides the system store
    // Bounds of the two queues; when one is full its oldest entry makes room
    // and is counted (a stale position is worth less than a fresh one).
    std::size_t maxQueuedEvents = 4096;  // received, waiting for Poll()
    std::size_t maxQueuedSends = 256;    // emitted, waiting for the link
};

class SocketIoClient {
public:
    using Handler = std::function<void(const std::string& json)>;

    explicit SocketIoClient(SocketIoOptions options = {});
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // url: "http://host:port", "https://…", "ws://…" or "wss://…", optionally with
    // a path (default "/socket.io/"). Replaces any earlier connection.
    void Connect(const std::string& url);
    // Leaves the namespace and closes; no reconnect. Queued events are dropped;
    // a connected client calls its "disconnect" handler at once. The destructor
    // closes too, but calls no handler.
    void Close();

    void On(const std::string& event, Handler handler);
    void Off(const std::string& event);
    // data: JSON text of one argument (object, string, number...), empty for none.
    // Returns false (and sends nothing) while not connected or when data is not JSON.
    bool Emit(const std::string& event, const std::string& data);
    // As Emit, but the packet is dropped (and counted) instead of queued when
    // the link is still busy writing: for samples a newer one soon replaces.
    bool EmitVolatile(const std::string& event, const std::string& data);

    // Delivers the queued events on the calling thread.
    void Poll();

    // As last seen by Poll(): true between the "connect" and "disconnect" events.
    bool Connected() const;
    // True from Connect() until Close() (also while reconnecting).
    bool Active() const;

    // Totals since construction, as last seen by Poll(): received events that
    // made room for newer ones, queued sends dropped the same way, and
    // volatile packets left out because the link was busy.
    std::size_t DroppedEvents() const;
    std::size_t DroppedSends() const;
    std::size_t DroppedVolatile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
