#pragma once
// The server client's transport on the engine's polled HTTP service (the
// kernel's, or the real client when the kernel has none): the
// request kinds' headers and time-outs, chunked PUT bodies, certificate checks.
// Poll() runs once per frame on the main thread; every callback runs there.
#include <cstddef>
#include <memory>

#include "net/ServerManager.h"

struct ServerSettings;
namespace engine {
class IHttp;
}

class HttpTransport {
public:
    explicit HttpTransport(const ServerSettings& settings);
    ~HttpTransport();

    // The transport functions bound to this client (valid while it lives).
    ServerManager::Transport Functions();
    // Moves the transfers on. With `waitForActivity` (headless runs) it first
    // waits up to maxWaitMs for the network while requests are in flight.
    void Poll(bool waitForActivity = false, int maxWaitMs = 16);
    std::size_t InFlight() const;

private:
    std::unique_ptr<engine::IHttp> http_;
};
