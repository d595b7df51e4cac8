#pragma once
// The engine's log sink. Every line goes to stderr and, once a file is opened,
// to the log file in the data folder. Error and warning lines are counted so
// the run report can say how a run went. Game code logs through TarvikDebug.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Opens (appends to) a log file; lines written before stay on stderr only.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // stderr output can be silenced (tests, benchmarks); the file and counters still run.
    static void SetEchoToStderr(bool on);

    static std::size_t ErrorCount();
    static std::size_t WarningCount();
    static void ResetCounters();

    // Extra listeners (the toast hook of the menus, the crash reporter's log).
    using Listener = std::function<void(LogLevel, std::string_view)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace engine
