#pragma once
// The in-flight overlay (section Strike): the score, the objective line, the
// armour, speed and altitude readouts, and the message panel. A message holds
// the game still (time scale 0) until the player dismisses it with a click,
// the confirm key or the back key; the previous time scale comes back after.
// Runs without a player dismiss their messages themselves: autopilot at once,
// a headless run after MessageSeconds of real time.
#include <cstdint>
#include <deque>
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
    // The online table: names, kills and deaths of the first rows of the roster.
    void RefreshOnlineTable();
    // The score panel (held Tab, the controller's Y): the mission score, the
    // player's kills and deaths, and the wave of an endless mission; the online
    // table stays beside it in an online operation. Refreshed while shown.
    void ShowScorePanel(bool show);
    bool ScorePanelShown() const { return scorePanel_; }

    // Banners over the flight (an endless wave arriving, a checkpoint), one at a
    // time: a second one waits until the first has gone. Queued even before the
    // overlay exists.
    enum class NextWaveID { Endless = 0, Checkpoint = 1 };
    struct Banner {
        NextWaveID Id = NextWaveID::Endless;
        std::string Text;
    };
    static std::deque<Banner> NextWaveEffects;
    static void ShowNextWaveEffect(const std::string& text);
    static void ShowCheckpointEffect(const std::string& text);
    float BannerSeconds = 3;  // of real time, fade in and out included
    bool BannerShowing() const { return bannerShowing_; }

private:
    void SetText(const char* label, const std::string& text);
    GUITypeWrite* Typewriter() const;
    void BannerStep();
    bool bannerShowing_ = false;
    double bannerStart_ = 0;
    // A label's text as it wraps on screen, one line per line feed.
    std::string WrappedLines(const char* label, const std::string& text) const;
    void RefreshScorePanel();
    bool scorePanel_ = false;
    bool scorePanelMirrored_ = false;
    bool messageOpen_ = false;
    float scaleBefore_ = 1;
    double openedAt_ = 0;
    std::uint64_t closedFrame_ = ~std::uint64_t(0);
};
