#pragma once
// The HTTP service as the game sees it: transfers started, polled once per
// frame on the main thread, answered there. The real one is HttpClient
// (libcurl); FakeHttp answers from the test that drives it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/net/HttpTypes.h"

namespace engine {

struct HttpClientOptions;

class IHttp {
public:
    using Callback = std::function<void(const HttpResult&)>;
    virtual ~IHttp() = default;
    // Starts a transfer. A refused request returns an invalid handle and its
    // callback is never called.
    virtual HttpHandle Send(HttpRequest request, Callback onDone) = 0;
    // Moves the transfers on and calls the callbacks of the finished ones.
    virtual void Poll() = 0;
    // Waits up to maxMilliseconds for network activity (headless loops).
    virtual void Wait(int maxMilliseconds) = 0;
    virtual void CancelAll() = 0;
    virtual std::size_t InFlight() const = 0;
};

// How the platform makes its HTTP clients (the kernel's `http` service).
using HttpFactory = std::function<std::unique_ptr<IHttp>(const HttpClientOptions&)>;
// The real client on libcurl.
std::unique_ptr<IHttp> MakeHttpClient(const HttpClientOptions& options);

}  // namespace engine
