#pragma once
// Polled HTTP client on libcurl's multi interface. Nothing blocks and nothing
// runs on another thread: Poll(), called once per frame on the main thread,
// moves every transfer on and calls the completion callbacks right there.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/Http.h"
#include "engine/net/HttpTypes.h"

namespace engine {

struct HttpClientOptions {
    double defaultTimeoutSeconds = 60;             // used when a request says 0
    double connectTimeoutSeconds = 10;
    std::size_t maxResponseBytes = 16u * 1024 * 1024;  // larger answers fail
    std::string extraCaFile;  // PEM certificates trusted besides the system store
};

class HttpClient : public IHttp {
public:

    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer. A refused request (unknown method, bad URL or header)
    // is logged and returns an invalid handle; its callback is never called.
    HttpHandle Send(HttpRequest request, Callback onDone = {}) override;

    // Drives the transfers without blocking and reports the finished ones,
    // in the order they finished.
    void Poll() override;
    // Sleeps until a transfer has something to do or maxMilliseconds passed,
    // without calling any callback (a headless loop uses it to keep its game
    // time in step with the network). Returns at once when nothing is in flight.
    void Wait(int maxMilliseconds) override;

    // Stops a transfer: no callback; the handle becomes done and cancelled.
    bool Cancel(std::uint64_t id);
    void CancelAll() override;

    std::size_t InFlight() const override;
    const HttpClientOptions& Options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
