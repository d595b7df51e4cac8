// bench-deps: database engine_text
// Dictionary look-ups (a hash per table, so the cost must not grow with the
// number of entries), loading and shaping the built-in Persian dictionary,
// and the run-time fix of a player name.
#include <benchmark/benchmark.h>

#include <string>

#include "database/GameDic.h"
#include "database/LangFix.h"
#include "engine/base/Log.h"
#include "engine/text/RtlShaper.h"

namespace {
void FillDyTexts(int entries) {
    GameDic::DyTexts.clear();
    for (int i = 0; i < entries; ++i) GameDic::DyTexts.emplace("%key_" + std::to_string(i) + "%", "text " + std::to_string(i));
    GameDic::DyTexts["%sys_ok%"] = "OK";
}

void BM_TrLookup(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    FillDyTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(GameDic::tr(Dic::sys_ok));
    GameDic::Reset();
}
BENCHMARK(BM_TrLookup)->Arg(50)->Arg(500)->Arg(5000);

void BM_LoadPersianDictionary(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    for (auto _ : state) {
        GameLang fa = GameDic::BuildLanguages()[0];
        benchmark::DoNotOptimize(fa.LoadBuiltIn());
    }
}
BENCHMARK(BM_LoadPersianDictionary)->Unit(benchmark::kMillisecond);

void BM_LangFixName(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LangFixText("سروان علی کریمی ۱۲", EnumLangs::fa));
}
BENCHMARK(BM_LangFixName);
}  // namespace
