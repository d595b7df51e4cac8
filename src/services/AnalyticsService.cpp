#include "services/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include "services/LocalRecords.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

namespace {
bool& Started() {
    static bool s = false;
    return s;
}
}  // namespace

void AnalyticsService::Start() {
    if (Started()) return;
    if (!TarvikAnalytics::CollectionAllowed()) {
        TarvikDebug::Log("Analytics: collection stays off until the player agrees");
        return;
    }
    Started() = true;
    if (LogEvent("AnalyticsStarted", "Success", 1LL)) TarvikDebug::Log("Analytics service initialized");
}

bool AnalyticsService::LogEvent(std::string_view name, std::string_view param, const Param& value) {
    if (!TarvikAnalytics::CollectionAllowed()) return false;
    nlohmann::json j;
    j["time"] = LocalRecords::WallTime();
    j["event"] = name;
    std::visit([&](const auto& v) { j["params"][std::string(param)] = v; }, value);
    return LocalRecords::AppendLine(EventsFile, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                    MaxEventsBytes);
}

void AnalyticsService::Reset() { Started() = false; }
