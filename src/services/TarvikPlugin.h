#pragma once
// The bridge to the desktop platform: toasts, alert dialogs, links. On the
// desktop the menus draw toasts and dialogs in-engine through the hooks below;
// a headless run logs toasts as "[toast]" lines and answers every dialog with
// the configured button. A toast or dialog that fails is written to the
// engine log only, and a failure met while reporting a failure is not shown
// again.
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
    // Answers whether the program of an application id is installed: this
    // desktop cannot see other programs, so it answers false unless a platform
    // that can (or a test) fills InstalledHook.
    static void CheckInstalledProgram(const std::string& bundleId, const std::function<void(bool)>& callBack);
    static std::function<bool(const std::string& bundleId)> InstalledHook;

    // Opens an https link in the browser after checking it; true when it opened.
    static bool OpenLink(const std::string& url);
    // The store page of an application id (percent-encoded into
    // StoreDetailsAddress); adds 1 to "Show_APP_<id without dots>" only when
    // the page opened.
    static bool ShowApp(const std::string& bundleID);
    // The social channel's page of an account name.
    static bool ShowSocialChannel(const std::string& account);
    // This game's store page for its application id, without the Show_APP tag.
    static bool RateUs(const std::string& bundleID);
    // Support is answered on the social channel.
    static bool ShowSupport(const std::string& account) { return ShowSocialChannel(account); }
    // The maker's page listing its games (the store record's developer page).
    static bool OurGames(const std::string& developerPage);
    // This desktop has no messaging channel: logs that it is unavailable and answers false.
    static bool ShowTelegramChannel();

    // A developer's toast: shown only while a debug level is on (which only a
    // development build can switch on), with anything secret-looking redacted;
    // otherwise nothing shows (the log facade has already written the line).
    // True when shown.
    static bool Log(const std::string& message);
    static bool LogError(const std::string& message);
    static std::string StoreDetailsAddress;
    static std::string SocialAddress;

    // Filled by the menu framework: draws a toast / a modal dialog. When empty
    // (headless, or before the menus exist) toasts are logged and dialogs are
    // answered at once with their first button.
    static std::function<void(const std::string&)> ToastHook;
    static std::function<void(const Alert&)> AlertHook;
    // The button a dialog gets when nobody can answer it (headless): 0 runs
    // its action, 1 only closes it.
    static int HeadlessAnswer;
    // Every alert shown in this run (the run report, tests).
    static const std::vector<std::string>& AlertTitles();
    // Button texts: the dictionary's, when the localization is loaded.
    static std::function<std::string(const std::string& key)> Text;
    // This edition's page (the store record's web site), opened by the
    // forced upgrade's OK; empty: nothing is opened.
    static std::string StorePage;
};
