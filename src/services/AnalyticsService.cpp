/*
 * Starts event recording once a dependency check has answered, and appends events as JSON lines to
 * a bounded file. Start marks a check as running and polls it at once; further Poll calls repeat
 * the check until it gives a final answer. The started flag only tells how that went: LogEvent
 * does not read it and goes by consent alone.
 */
#include "services/AnalyticsService.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/app/Services.h"
#include "services/LocalRecords.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

std::function<AnalyticsService::Dependencies()> AnalyticsService::CheckDependencies;

namespace {
struct State {
    bool started = false;
    bool checking = false;
};
State& S() {
    static State s;
    return s;
}
AnalyticsService::Dependencies DefaultCheck() {
    return engine::Kernel().storage ? AnalyticsService::Dependencies::Available
                                    : AnalyticsService::Dependencies::NoStorage;
}
}  // namespace

const char* AnalyticsService::Name(Dependencies status) {
    switch (status) {
        case Dependencies::Checking: return "Checking";
        case Dependencies::Available: return "Available";
        case Dependencies::NoStorage: return "NoStorage";
        case Dependencies::Failed: return "Failed";
    }
    return "Unknown";
}

void AnalyticsService::Start() {
    // A repeated call does nothing while a check runs or after a success. After a refusal or a
    // failure both flags are false, so Start can be called again, for instance once the player has
    // agreed.
    if (S().started || S().checking) return;
    TarvikDebug::Log("Analytics: service manager started; checking its dependencies");
    S().checking = true;
    Poll();
}

bool AnalyticsService::Poll() {
    State& s = S();
    if (!s.checking) return false;
    try {
        const Dependencies status = CheckDependencies ? CheckDependencies() : DefaultCheck();
        if (status == Dependencies::Checking) return true;
        // Cleared before the answer is judged, so a refusal below also ends the polling.
        s.checking = false;
        if (status != Dependencies::Available) {
            TarvikDebug::LogError(std::string("Analytics: dependencies ") + Name(status) + "; the service stays off");
            return false;
        }
        if (!TarvikAnalytics::CollectionAllowed()) {
            TarvikDebug::Log("Analytics: collection stays off until the player agrees");
            return false;
        }
        // Set before the event is sent, so the service counts as started even if that record
        // cannot be written.
        s.started = true;
        if (LogEvent("AnalyticsStarted", "Success", 1LL)) TarvikDebug::Log("Analytics service initialized");
    } catch (const std::exception& e) {
        s.checking = false;
        TarvikDebug::LogError(std::string("Analytics: the service did not start: ") + e.what());
    }
    return false;
}

bool AnalyticsService::Started() { return S().started; }

bool AnalyticsService::LogEvent(std::string_view name, std::string_view param, const Param& value) {
    if (!TarvikAnalytics::CollectionAllowed()) return false;
    nlohmann::json j;
    j["time"] = LocalRecords::WallTime();
    j["event"] = name;
    // The visit keeps the value's own type: 1LL under "Success" becomes {"Success":1}, while a
    // text becomes a JSON string.
    std::visit([&](const auto& v) { j["params"][std::string(param)] = v; }, value);
    // Without indentation a line break inside a text is escaped, so one event stays one line.
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return LocalRecords::AppendLine(EventsFile, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                    MaxEventsBytes);
}

void AnalyticsService::Reset() {
    S() = State{};
    CheckDependencies = nullptr;
}
