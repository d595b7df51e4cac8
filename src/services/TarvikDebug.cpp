/*
 * Sends log lines to the engine log and the crash reporter, and shows them as toasts when the
 * current debug level allows it. The three level methods share one filter, Emit; an error that
 * passes it is also recorded as a non-fatal report. A toast that fails with a standard exception
 * is reported straight to the engine log, not through Emit.
 */
#include "services/TarvikDebug.h"

#include <exception>

#include "engine/base/Log.h"
#include "services/CrashReporter.h"

DebugMODE TarvikDebug::CurrentMode = DebugMODE::NoDebug;
bool TarvikDebug::DevelopmentBuild = false;
std::function<void(const std::string&)> TarvikDebug::ToastHook;

namespace {
char Letter(engine::LogLevel level) {
    return level == engine::LogLevel::Error ? 'E' : level == engine::LogLevel::Warning ? 'W' : 'I';
}

void Toast(std::string_view text) {
    // A toast whose drawing logs must not toast that line again.
    static bool inToast = false;
    if (inToast) return;
    inToast = true;
    try {
        TarvikDebug::ToastHook(CrashReporter::Redact(text));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Failed to show toast: ") + e.what());
    }
    inToast = false;
}

void Emit(engine::LogLevel level, std::string_view text, DebugMODE mode) {
    // Extended lines (raw answers, identifiers, request paths) reach the log
    // only when the game runs at the extended debug level.
    if (mode == DebugMODE::ExtendedDebug && TarvikDebug::CurrentMode != DebugMODE::ExtendedDebug) return;
    engine::Log::Write(level, text);
    CrashReporter::Log(Letter(level), text);
    // With CurrentMode at DefaultDebug (1), a DefaultDebug line is toasted because 1 >= 1. A
    // NoDebug line (0) would pass that comparison at every level, so it is excluded by name.
    if (TarvikDebug::ToastHook && mode != DebugMODE::NoDebug &&
        static_cast<int>(TarvikDebug::CurrentMode) >= static_cast<int>(mode)) {
        Toast(text);
    }
}
}  // namespace

void TarvikDebug::Log(std::string_view text, DebugMODE level) { Emit(engine::LogLevel::Info, text, level); }
void TarvikDebug::LogWarning(std::string_view text, DebugMODE level) {
    Emit(engine::LogLevel::Warning, text, level);
}
void TarvikDebug::LogError(std::string_view text, DebugMODE level) {
    Emit(engine::LogLevel::Error, text, level);
    // Mirrors Emit's filter, so an extended error withheld from the log is not reported either.
    if (level != DebugMODE::ExtendedDebug || CurrentMode == DebugMODE::ExtendedDebug)
        CrashReporter::RecordNonFatal(text);
}

void TarvikDebug::LogUnable(std::string_view operation, std::string_view message) {
    std::string line = "Tarvik## Unable to ";
    line.append(operation).append(" : ").append(message);
    LogError(line);
}
