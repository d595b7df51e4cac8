// bench-deps: database
// Parsing the built-in database text, as every start does at least once.
#include <benchmark/benchmark.h>

#include "database/CommonDB.h"
#include "engine/base/Log.h"

namespace {
void BM_LoadInfoBuiltIn(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    const std::string text = CommonDB::CommonDBInfo();
    // SkipWithError only marks the run as failed, so the return is needed to keep the loop from
    // timing a parse of empty text.
    if (text.empty()) {
        state.SkipWithError("built-in database missing");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(CommonDB::LoadInfo(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadInfoBuiltIn)->Unit(benchmark::kMicrosecond);

void BM_FindSectionLast(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    // Fetched once before the loop, so the timing covers only the search for the named section,
    // repeated over the same unchanged text.
    const std::string text = CommonDB::CommonDBInfo();
    for (auto _ : state) benchmark::DoNotOptimize(CommonDB::DBFindSection(text, "Ground Units"));
}
BENCHMARK(BM_FindSectionLast)->Unit(benchmark::kMicrosecond);
}  // namespace
