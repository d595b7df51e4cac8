// The log facade: extended lines (raw answers, identifiers) reach the log only
// at the extended debug level; every other line always does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "services/TarvikDebug.h"

namespace {
// Works without a fixture, so it adds its own listener and must undo its changes itself.
TEST(TarvikDebugLevels, ExtendedLinesOnlyAtTheExtendedLevel) {
    std::vector<std::string> lines;
    const int id = engine::Log::AddListener([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    struct Case {
        DebugMODE current;
        std::vector<std::string> expected;
    };
    // Whole lists are compared, so the order counts as well as the content. At the two lower
    // levels "answer", "id" and "raw" are missing, while "error" appears even though it is logged
    // with NoDebug.
    const std::vector<Case> cases = {
        {DebugMODE::NoDebug, {"plain", "warn", "error"}},
        {DebugMODE::DefaultDebug, {"plain", "warn", "error"}},
        {DebugMODE::ExtendedDebug, {"plain", "answer", "warn", "id", "error", "raw"}},
    };
    for (const auto& c : cases) {
        lines.clear();
        TarvikDebug::CurrentMode = c.current;
        TarvikDebug::Log("plain");
        TarvikDebug::Log("answer", DebugMODE::ExtendedDebug);
        TarvikDebug::LogWarning("warn", DebugMODE::DefaultDebug);
        TarvikDebug::LogWarning("id", DebugMODE::ExtendedDebug);
        TarvikDebug::LogError("error", DebugMODE::NoDebug);
        TarvikDebug::LogError("raw", DebugMODE::ExtendedDebug);
        EXPECT_EQ(lines, c.expected) << static_cast<int>(c.current);
    }
    TarvikDebug::CurrentMode = DebugMODE::NoDebug;
    // The listener writes into a local vector and has to be removed before that goes out of scope.
    engine::Log::RemoveListener(id);
}
}  // namespace
