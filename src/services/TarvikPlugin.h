#pragma once
// The bridge to the desktop platform: toasts, alert dialogs, links. On the
// desktop the menus draw toasts and dialogs in-engine through the hooks below;
// a headless run answers every dialog with its first button.
#include <functional>
#include <string>
#include <vector>

class TarvikPlugin {
public:
    struct Alert {
        std::string title, message;
        std::vector<std::string> buttons;
        bool cancelable = false;
        std::function<void()> onOk;
    };

    static void ShowToast(const std::string& message);
    static void ShowAlert(const std::string& title, const std::string& message, std::vector<std::string> buttonTexts,
                          bool cancelable, std::function<void()> onOkClicked);
    static void ShowExitMessage(const std::string& title, const std::string& content);
    static void ShowForceUpgradeMessage(const std::string& title, const std::string& content);
    static void ShowOptionalUpgradeMessage(const std::string& title, const std::string& content);
    static void CheckInstalledProgram(const std::string& bundleId, const std::function<void(bool)>& callBack);

    // Filled by the menu framework: draws a toast / a modal dialog. When empty
    // (headless, or before the menus exist) toasts are logged and dialogs are
    // answered at once with their first button.
    static std::function<void(const std::string&)> ToastHook;
    static std::function<void(const Alert&)> AlertHook;
    // Every alert shown in this run (the run report, tests).
    static const std::vector<std::string>& AlertTitles();
    // Button texts: the dictionary's, when the localization is loaded.
    static std::function<std::string(const std::string& key)> Text;
    // This edition's page (the store record's web site), opened by the
    // forced upgrade's OK; empty: nothing is opened.
    static std::string StorePage;
};
