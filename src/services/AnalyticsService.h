#pragma once
// The analytics service of this edition: events are lines of
// "analytics/events.jsonl" in the data folder (size-bounded). Collection is on
// only while the player's consent tag says yes; events before that are
// dropped, never queued.
#include <functional>
#include <string>
#include <string_view>
#include <variant>

class AnalyticsService {
public:
    static constexpr const char* EventsFile = "analytics/events.jsonl";
    static constexpr std::size_t MaxEventsBytes = 256 * 1024;
    using Param = std::variant<long long, double, std::string>;

    // What the service needs before it can start; Checking while the answer is not in yet.
    enum class Dependencies { Checking, Available, NoStorage, Failed };
    static const char* Name(Dependencies status);
    // Asked once per frame until it answers something other than Checking.
    // Empty: the data folder's storage must be there.
    static std::function<Dependencies()> CheckDependencies;

    // Begins the start: the dependency check runs (once now, then from Poll);
    // when it answers Available and collection is allowed, the start-up event
    // ("Success" = 1) is sent once.
    static void Start();
    // Once per frame: advances a running check. True while it is still running.
    static bool Poll();
    static bool Started();
    // One event with one named parameter; false when nothing was recorded
    // (no consent, no storage, or the write failed).
    static bool LogEvent(std::string_view name, std::string_view param, const Param& value);
    // Forgets the start and any running check (tests).
    static void Reset();
};
