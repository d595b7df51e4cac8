#include "services/TarvikDebug.h"

#include "engine/base/Log.h"

DebugMODE TarvikDebug::CurrentMode = DebugMODE::NoDebug;
std::function<void(const std::string&)> TarvikDebug::ToastHook;

namespace {
void Emit(engine::LogLevel level, std::string_view text, DebugMODE mode) {
    // Extended lines (raw answers, identifiers, request paths) reach the log
    // only when the game runs at the extended debug level.
    if (mode == DebugMODE::ExtendedDebug && TarvikDebug::CurrentMode != DebugMODE::ExtendedDebug) return;
    engine::Log::Write(level, text);
    if (TarvikDebug::ToastHook && mode != DebugMODE::NoDebug &&
        static_cast<int>(TarvikDebug::CurrentMode) >= static_cast<int>(mode)) {
        TarvikDebug::ToastHook(std::string(text));
    }
}
}  // namespace

void TarvikDebug::Log(std::string_view text, DebugMODE level) { Emit(engine::LogLevel::Info, text, level); }
void TarvikDebug::LogWarning(std::string_view text, DebugMODE level) {
    Emit(engine::LogLevel::Warning, text, level);
}
void TarvikDebug::LogError(std::string_view text, DebugMODE level) { Emit(engine::LogLevel::Error, text, level); }

void TarvikDebug::LogUnable(std::string_view operation, std::string_view message) {
    std::string line = "Tarvik## Unable to ";
    line.append(operation).append(" : ").append(message);
    LogError(line);
}
