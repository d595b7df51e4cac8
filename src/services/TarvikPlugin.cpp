#include "services/TarvikPlugin.h"

#include "engine/app/App.h"
#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "services/TarvikDebug.h"

std::function<void(const std::string&)> TarvikPlugin::ToastHook;
std::function<void(const TarvikPlugin::Alert&)> TarvikPlugin::AlertHook;
std::function<std::string(const std::string&)> TarvikPlugin::Text;
std::string TarvikPlugin::StorePage;

namespace {
std::vector<std::string>& Titles() {
    static std::vector<std::string> t;
    return t;
}
std::string T(const std::string& key) { return TarvikPlugin::Text ? TarvikPlugin::Text(key) : key; }
}  // namespace

const std::vector<std::string>& TarvikPlugin::AlertTitles() { return Titles(); }

void TarvikPlugin::ShowToast(const std::string& message) {
    if (ToastHook) {
        ToastHook(message);
    } else {
        engine::Log::Info("Toast: " + message);
    }
}

void TarvikPlugin::ShowAlert(const std::string& title, const std::string& message, std::vector<std::string> buttonTexts,
                             bool cancelable, std::function<void()> onOkClicked) {
    Titles().push_back(title);
    TarvikDebug::Log("Alert: " + title + ": " + message);
    Alert alert{title, message, std::move(buttonTexts), cancelable, std::move(onOkClicked)};
    if (AlertHook) {
        AlertHook(alert);
    } else if (alert.onOk) {
        alert.onOk();
    }
}

void TarvikPlugin::ShowExitMessage(const std::string& title, const std::string& content) {
    ShowAlert(title, content, {T("sys_ok")}, false, [] { engine::App::RequestQuit(); });
}

void TarvikPlugin::ShowForceUpgradeMessage(const std::string& title, const std::string& content) {
    // OK opens this edition's page (the device opens only web addresses) and quits.
    ShowAlert(title, content, {T("sys_ok")}, false, [] {
        if (engine::IDevice* device = engine::Kernel().device; device && !StorePage.empty()) device->OpenURL(StorePage);
        engine::App::RequestQuit();
    });
}

void TarvikPlugin::ShowOptionalUpgradeMessage(const std::string& title, const std::string& content) {
    ShowAlert(title, content, {T("sys_upgrade"), T("sys_continue")}, false, nullptr);
}

void TarvikPlugin::CheckInstalledProgram(const std::string&, const std::function<void(bool)>& callBack) {
    if (callBack) callBack(false);
}
