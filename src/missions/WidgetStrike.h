#pragma once
// The in-flight overlay (section Strike): the score, the objective line, the
// armour, speed and altitude readouts, and the message panel. A message holds
// the game still (time scale 0) until the player dismisses it with a click,
// the confirm key or the back key; the previous time scale comes back after.
// Runs without a player dismiss their messages themselves: autopilot at once,
// a headless run after MessageSeconds of real time.
#include <cstdint>
#include <string>

#include "menus/MenuWidget.h"

class GUITypeWrite;

class WidgetStrike : public MenuWidget {
public:
    static WidgetStrike* Me;
    static constexpr float MessageSeconds = 4;

    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;

    // Opens the panel with the speaker's name and the text (a second message
    // replaces the text and keeps the time scale saved by the first).
    // `portrait` names the speaker's picture in the interface atlas ("" keeps the blank one).
    void OpenMessage(const std::string& speaker, const std::string& text, const std::string& portrait = "");
    // The player's tap: completes a text still being typed, else closes the panel.
    void TapMessage();
    void CloseMessage();
    bool MessageTyping() const;
    bool MessageOpen() const { return messageOpen_; }
    // True when the overlay can show a message now (it is on screen).
    static bool CanShowMessages();

    // The readouts from the player's aircraft and the mission (every frame in Strike).
    void RefreshReadouts();

private:
    void SetText(const char* label, const std::string& text);
    GUITypeWrite* Typewriter() const;
    // A label's text as it wraps on screen, one line per line feed.
    std::string WrappedLines(const char* label, const std::string& text) const;
    bool messageOpen_ = false;
    float scaleBefore_ = 1;
    double openedAt_ = 0;
    std::uint64_t closedFrame_ = ~std::uint64_t(0);
};
