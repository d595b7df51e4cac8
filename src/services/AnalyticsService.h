#pragma once
// The analytics service of this edition: events are lines of
// "analytics/events.jsonl" in the data folder (size-bounded). Collection is on
// only while the player's consent tag says yes; events before that are
// dropped, never queued.
#include <string>
#include <string_view>
#include <variant>

class AnalyticsService {
public:
    static constexpr const char* EventsFile = "analytics/events.jsonl";
    static constexpr std::size_t MaxEventsBytes = 256 * 1024;
    using Param = std::variant<long long, double, std::string>;

    // Sends the start-up event ("Success" = 1) once collection is allowed.
    static void Start();
    // One event with one named parameter; false when nothing was recorded
    // (no consent, no storage, or the write failed).
    static bool LogEvent(std::string_view name, std::string_view param, const Param& value);
    // Forgets that the start-up event was sent (tests).
    static void Reset();
};
