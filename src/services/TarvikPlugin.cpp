/*
 * Shows toasts and modal dialogs through hooks and opens checked web links in the device's
 * browser. Toasts and dialogs share one flag against nesting: a nested toast becomes an engine log
 * line and a nested dialog is refused. The exit and upgrade messages are preset calls of
 * ShowAlert, while the store, social and developer pages all go through OpenLink, which alone
 * checks an address and reaches the device. The hooks are optional and tested before use.
 */
#include "services/TarvikPlugin.h"

#include "engine/app/App.h"
#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "services/CrashReporter.h"
#include "services/LinkCheck.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

std::function<void(const std::string&)> TarvikPlugin::ToastHook;
std::function<void(const TarvikPlugin::Alert&)> TarvikPlugin::AlertHook;
std::function<std::string(const std::string&)> TarvikPlugin::Text;
std::string TarvikPlugin::StorePage;
std::string TarvikPlugin::StoreDetailsAddress = "https://store.skylance.example/details?id=";
std::string TarvikPlugin::SocialAddress = "https://social.skylance.example/";
int TarvikPlugin::HeadlessAnswer = 0;

namespace {
std::vector<std::string>& Titles() {
    static std::vector<std::string> t;
    return t;
}
// Falls back to the key itself while no dictionary is plugged in, so a button still has a text.
std::string T(const std::string& key) { return TarvikPlugin::Text ? TarvikPlugin::Text(key) : key; }

// Set while a toast or a dialog is being shown: whatever that showing logs or
// toasts is written to the engine log only, so a failure cannot feed itself.
bool& Showing() {
    static bool s = false;
    return s;
}
// Clearing the flag in the destructor covers exceptions too; a flag left set would turn every
// later toast into a log line and refuse every later dialog.
struct Guard {
    Guard() { Showing() = true; }
    ~Guard() { Showing() = false; }
};
}  // namespace

const std::vector<std::string>& TarvikPlugin::AlertTitles() { return Titles(); }

void TarvikPlugin::ShowToast(const std::string& message) {
    if (Showing() || !ToastHook) {
        engine::Log::Info("[toast] " + message);
        return;
    }
    Guard guard;
    try {
        ToastHook(message);
    } catch (const std::exception& e) {
        engine::Log::Error("Failed to show toast: " + message + " (" + e.what() + ")");
    }
}

void TarvikPlugin::ShowAlert(const std::string& title, const std::string& message, std::vector<std::string> buttonTexts,
                             bool cancelable, std::function<void()> onOkClicked) {
    if (Showing()) {
        engine::Log::Error("Failed to show dialog: " + message + " (another one is being shown)");
        return;
    }
    // Recorded before the hook runs, so a dialog whose drawing throws is still listed, while one
    // refused above is not.
    Titles().push_back(title);
    TarvikDebug::Log("Alert: " + title + ": " + message);
    Alert alert{title, message, std::move(buttonTexts), cancelable, std::move(onOkClicked)};
    std::function<void()> answer;
    {
        Guard guard;
        try {
            // With a hook, answering is left to the hook through alert.onOk. Without one, 0 copies
            // the action into answer, which stays empty for a null action, and any other value
            // only logs the dialog as closed.
            if (AlertHook) AlertHook(alert);
            else if (HeadlessAnswer == 0) answer = alert.onOk;
            else engine::Log::Info("[dialog] " + title + ": closed");
        } catch (const std::exception& e) {
            engine::Log::Error("Failed to show dialog: " + message + " (" + e.what() + ")");
        }
    }
    // The action runs outside the guard: it may well open the next dialog.
    if (answer) answer();
}

void TarvikPlugin::ShowExitMessage(const std::string& title, const std::string& content) {
    ShowAlert(title, content, {T("sys_ok")}, false, [] { engine::App::RequestQuit(); });
}

void TarvikPlugin::ShowForceUpgradeMessage(const std::string& title, const std::string& content) {
    // OK opens this edition's page (the device opens only web addresses) and quits.
    ShowAlert(title, content, {T("sys_ok")}, false, [] {
        // StorePage is read when the action runs, not when the dialog is built, and the game quits
        // even if the link is refused.
        if (!StorePage.empty()) OpenLink(StorePage);
        engine::App::RequestQuit();
    });
}

void TarvikPlugin::ShowOptionalUpgradeMessage(const std::string& title, const std::string& content) {
    ShowAlert(title, content, {T("sys_upgrade"), T("sys_continue")}, false, nullptr);
}

std::function<bool(const std::string&)> TarvikPlugin::InstalledHook;

void TarvikPlugin::CheckInstalledProgram(const std::string& bundleId, const std::function<void(bool)>& callBack) {
    // The callback runs before this method returns, so it must not rely on anything the caller
    // sets up afterwards.
    if (callBack) callBack(InstalledHook && InstalledHook(bundleId));
}

bool TarvikPlugin::OpenLink(const std::string& url) {
    if (!LinkCheck::SafeWebLink(url)) {
        TarvikDebug::LogWarning("Bridge: refused a link that is not a plain https address");
        return false;
    }
    engine::IDevice* device = engine::Kernel().device;
    // A missing device is treated like a browser that failed: a warning and false.
    if (!device || !device->OpenURL(url)) {
        TarvikDebug::LogWarning("Bridge: the browser did not open the link");
        return false;
    }
    return true;
}

bool TarvikPlugin::ShowApp(const std::string& bundleID) {
    if (!LinkCheck::ValidBundle(bundleID)) {
        TarvikDebug::LogWarning("Bridge: not an application id; no store page opened");
        return false;
    }
    if (!OpenLink(StoreDetailsAddress + LinkCheck::PercentEncode(bundleID))) return false;
    std::string plain;
    // For example, "com.example.game" is counted under "Show_APP_comexamplegame".
    for (char ch : bundleID)
        if (ch != '.') plain.push_back(ch);
    TarvikAnalytics::AddTag("Show_APP_" + plain, 1);
    return true;
}

bool TarvikPlugin::ShowSocialChannel(const std::string& account) {
    if (account.empty()) {
        TarvikDebug::LogWarning("Bridge: no social channel is configured");
        return false;
    }
    // The account is encoded because it becomes one part of an address.
    return OpenLink(SocialAddress + LinkCheck::PercentEncode(account));
}

bool TarvikPlugin::RateUs(const std::string& bundleID) {
    if (!LinkCheck::ValidBundle(bundleID)) {
        TarvikDebug::LogWarning("Bridge: not an application id; no store page opened");
        return false;
    }
    return OpenLink(StoreDetailsAddress + LinkCheck::PercentEncode(bundleID));
}

bool TarvikPlugin::OurGames(const std::string& developerPage) {
    if (developerPage.empty()) {
        TarvikDebug::LogWarning("Bridge: this edition names no developer page");
        return false;
    }
    // Passed on unencoded because it is already a whole address; OpenLink still checks it.
    return OpenLink(developerPage);
}

bool TarvikPlugin::ShowTelegramChannel() {
    TarvikDebug::Log("Bridge: the messaging channel is unavailable on this desktop");
    return false;
}

namespace {
bool DebugToast(const std::string& prefix, const std::string& message) {
    // Debug toasts show only while a debug level is on. A release build never turns one on
    // (the database's switch is refused there), so only developers ever see them.
    if (TarvikDebug::CurrentMode == DebugMODE::NoDebug) return false;
    // Redacted here because ShowToast passes its text unchanged to the hook or the engine log. The
    // prefix is fixed text and needs no redaction.
    TarvikPlugin::ShowToast(prefix + CrashReporter::Redact(message));
    return true;
}
}  // namespace

bool TarvikPlugin::Log(const std::string& message) { return DebugToast("", message); }
bool TarvikPlugin::LogError(const std::string& message) { return DebugToast("Error: ", message); }
