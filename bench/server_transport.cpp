// bench-deps: net engine_net
// Per-frame cost of the server client's network frame (send queue served, then
// the polled transport) with ten requests in flight through the game's
// transport; the answers are held back for seconds, so the frames measured are
// the ordinary ones in which nothing finishes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../tests/engine/net/NodePeer.h"
#include "net/ServerManager.h"

namespace {

void BM_ServeFrameInFlight(benchmark::State& state) {
    nettest::NodePeer peer;
    const int port = peer.Start("http-server.js");
    if (port == 0) {
        state.SkipWithError("node or the HTTP peer is missing");
        return;
    }
    ::setenv("SKYLANCE_SERVER", "127.0.0.1", 1);
    ::setenv("SKYLANCE_HTTP_PORT", std::to_string(port).c_str(), 1);
    ::setenv("SKYLANCE_USE_HTTPS", "0", 1);
    if (!ServerManager::ConnectFromSettings("")) {
        state.SkipWithError("the transport did not open");
        return;
    }
    const std::size_t inFlight = static_cast<std::size_t>(state.range(0));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/delay?ms=3000";
    auto refill = [&] {
        while (ServerManager::InFlight() < inFlight) ServerManager::SendGET(url, [](const std::string&, int) {});
    };
    refill();
    nettest::PumpUntil([] { ServerManager::ServeFrame(1.f / 60, false); }, [] { return false; }, 0.3);
    for (auto _ : state) {
        ServerManager::ServeFrame(1.f / 60, false);
        if (ServerManager::InFlight() < inFlight) refill();
    }
    state.counters["in_flight"] = static_cast<double>(ServerManager::InFlight());
    ServerManager::Disconnect();
}
BENCHMARK(BM_ServeFrameInFlight)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
