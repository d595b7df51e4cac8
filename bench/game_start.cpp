// bench-deps: app
// Wall time of a headless start with no server reachable: from an empty data
// folder (a new player, up to the tutorial request) and from a kept one (a
// returning player's reload). Each run plays 3 s of game time, which the
// headless loop takes at its own pace; the splash wait costs no wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
fs::path Dir() { return fs::temp_directory_path() / ("skylance-bench-start-" + std::to_string(::getpid())); }

int RunGame(const fs::path& data) {
    std::string cmd = "'" + std::string(SKYLANCE_BINARY_DIR) + "/bin/skylance' --headless --seconds 3 --data-dir '" +
                      data.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

void BM_StartFromEmptyDataFolder(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(Dir());
        state.ResumeTiming();
        if (RunGame(Dir()) != 0) state.SkipWithError("the game did not exit cleanly");
    }
    fs::remove_all(Dir());
}
BENCHMARK(BM_StartFromEmptyDataFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartWithSavedProfile(benchmark::State& state) {
    fs::remove_all(Dir());
    RunGame(Dir());
    for (auto _ : state)
        if (RunGame(Dir()) != 0) state.SkipWithError("the game did not exit cleanly");
    fs::remove_all(Dir());
}
BENCHMARK(BM_StartWithSavedProfile)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace
