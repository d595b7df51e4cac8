#pragma once
#include <functional>
#include <memory>

// The kernel of platform services: one real and one headless implementation of
// each interface, chosen at start-up. Game code reaches the platform only here.
namespace engine {

class IWindow;
class IClock;
class IInput;
class IStorage;
class IDevice;
class IAudio;
class IRenderer;
class IHttp;
struct HttpClientOptions;

struct Services {
    IWindow* window = nullptr;
    IClock* clock = nullptr;
    IInput* input = nullptr;
    IStorage* storage = nullptr;
    IDevice* device = nullptr;
    IAudio* audio = nullptr;
    IRenderer* renderer = nullptr;
    // Makes the HTTP clients (empty: the real one on libcurl); a test puts a
    // FakeHttp's factory here.
    std::function<std::unique_ptr<IHttp>(const HttpClientOptions&)> http;
    bool headless = true;
};

// The process-wide services. Set once by the binary's main (or a test fixture).
Services& Kernel();

}  // namespace engine
