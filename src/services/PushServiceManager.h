#pragma once
// Reminders for later: this desktop has no push service, so a reminder is
// written to "notifications.json" in the data folder and shown as a toast at
// the first start after it is due. No user id is kept with it.
#include <string>

class PushServiceManager {
public:
    static constexpr const char* File = "notifications.json";
    static constexpr int MaxReminders = 16;

    // Remembers a reminder due `delaySecs` from now (replacing one of the same
    // title); the user id is not stored.
    static void PostDelayedMessage(const std::string& userId, const std::string& title, const std::string& content,
                                   int delaySecs);
    // The hangar has loaded: every reminder due by now is toasted and removed.
    // Returns how many were shown.
    static int HandleUserId();
    // The clock of the reminders (seconds since the epoch); tests set it.
    static double (*Now)();
};
