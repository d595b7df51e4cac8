// bench-deps: engine_net nlohmann_json::nlohmann_json
// Per-frame cost of the Socket.IO client in a match of eight: one Poll() that
// hands over a frame's worth of the other participants' "pos" samples (each
// parsed as JSON by its handler, as the game's handlers do), against the local
// node peer. The wait for the samples to arrive is outside the measurement.
#include <benchmark/benchmark.h>

#include <thread>

#include "../tests/engine/net/NodePeer.h"
#include "engine/net/SocketIoClient.h"
#include "engine/net/SocketIoJson.h"

namespace {

void BM_PollMatchTraffic(benchmark::State& state) {
    nettest::NodePeer peer;
    const int port = peer.Start("socketio-server.js");
    if (port == 0) {
        state.SkipWithError("node or the Socket.IO peer is missing");
        return;
    }
    engine::SocketIoClient client;
    std::size_t delivered = 0;
    engine::OnJson(client, "pos",
                   [&](const nlohmann::ordered_json& j) { delivered += j.is_object() && j.contains("xyz") ? 1 : 0; });
    client.Connect("http://127.0.0.1:" + std::to_string(port));
    if (!nettest::PumpUntil([&] { client.Poll(); }, [&] { return client.Connected(); }, 10)) {
        state.SkipWithError("no connection to the peer");
        return;
    }
    const int perFrame = static_cast<int>(state.range(0));
    const std::string request = R"({"count":)" + std::to_string(perFrame) + "}";
    std::size_t polls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        client.Emit("posburst", request);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
        client.Poll();
        ++polls;
    }
    state.counters["events_per_poll"] = polls ? static_cast<double>(delivered) / static_cast<double>(polls) : 0;
}
BENCHMARK(BM_PollMatchTraffic)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
