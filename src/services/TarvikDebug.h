#pragma once
// The game's log facade. Lines at or below the game manager's debug level are
// also shown as toasts once the menu framework has filled the toast hook.
// Lines at the extended level (raw server answers, identifiers) are written
// only when the current level is extended; the others always are.
#include <functional>
#include <string>
#include <string_view>

enum class DebugMODE { NoDebug = 0, DefaultDebug = 1, ExtendedDebug = 2 };

class TarvikDebug {
public:
    static void Log(std::string_view text, DebugMODE level = DebugMODE::DefaultDebug);
    static void LogWarning(std::string_view text, DebugMODE level = DebugMODE::DefaultDebug);
    static void LogError(std::string_view text, DebugMODE level = DebugMODE::DefaultDebug);

    // "Tarvik## Unable to <operation> : <message>", the form of every failed platform call.
    static void LogUnable(std::string_view operation, std::string_view message);

    // The current debug level (the game manager's DebugMode).
    static DebugMODE CurrentMode;
    // A developer's build (SKYLANCE_DEVELOPMENT=1): readable copies of the
    // encrypted stores are kept, and the database may switch debug toasts on.
    static bool DevelopmentBuild;
    // Filled by the menu framework: shows a toast.
    static std::function<void(const std::string&)> ToastHook;
};
