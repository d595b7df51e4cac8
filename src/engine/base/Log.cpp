/*
 * Writes each log line to stderr and an optional file, counts errors and warnings, and passes the
 * line on to listeners. One shared state holds it all: its mutex guards the outputs and the
 * listener table, while the counters are atomic and need no lock.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool echo = true;
    std::atomic<std::size_t> errors{0};
    std::atomic<std::size_t> warnings{0};
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
};
// Built on first use, so code that runs during static initialisation can already log.
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
        default: return "[info] ";
    }
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (level == LogLevel::Error) s.errors++;
    if (level == LogLevel::Warning) s.warnings++;
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo) {
            // The length is passed along because a string_view need not end in a null character.
            std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
        }
        if (s.file) {
            std::fprintf(s.file, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
            std::fflush(s.file);
        }
        // Copied so that a listener may add or remove listeners without a deadlock; one removed
        // meanwhile can still receive this line.
        listeners = s.listeners;
    }
    // Listeners run outside the lock: a toast hook may log again.
    for (auto& [id, fn] : listeners) fn(level, text);
}

bool Log::OpenFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so a failed open leaves no log file at all.
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void Log::SetEchoToStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

std::size_t Log::ErrorCount() { return State().errors; }
std::size_t Log::WarningCount() { return State().warnings; }
void Log::ResetCounters() {
    State().errors = 0;
    State().warnings = 0;
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

}  // namespace engine
