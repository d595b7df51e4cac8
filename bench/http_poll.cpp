// bench-deps: engine_net
// Per-frame cost of the polled HTTP client: one Poll() with ten requests in
// flight against the local node peer (the answers are held back for seconds,
// so the frames measured are the ordinary ones where nothing finishes).
#include <benchmark/benchmark.h>

#include "../tests/engine/net/NodePeer.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"

namespace {

void Refill(engine::HttpClient& client, const std::string& url, std::size_t inFlight) {
    while (client.InFlight() < inFlight) {
        engine::HttpRequest req;
        req.url = url;
        req.headers = {{"Cache-Control", "max-age=0, no-cache, no-store"}, {"Pragma", "no-cache"}};
        client.Send(req, [](const engine::HttpResult&) {});
    }
}

void BM_PollInFlight(benchmark::State& state) {
    nettest::NodePeer peer;
    const int port = peer.Start("http-server.js");
    if (port == 0) {
        state.SkipWithError("node or the HTTP peer is missing");
        return;
    }
    const std::size_t inFlight = static_cast<std::size_t>(state.range(0));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/delay?ms=3000";
    engine::HttpClient client;
    Refill(client, url, inFlight);
    // Let the connections open and the requests go out before measuring.
    nettest::PumpUntil([&] { client.Poll(); }, [] { return false; }, 0.3);
    for (auto _ : state) {
        client.Poll();
        if (client.InFlight() < inFlight) Refill(client, url, inFlight);
    }
    state.counters["in_flight"] = static_cast<double>(client.InFlight());
}
BENCHMARK(BM_PollInFlight)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
