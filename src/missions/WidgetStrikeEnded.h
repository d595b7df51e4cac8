#pragma once
// The results screen (section StrikeEnd, data: the end reason's name): the
// outcome, kills, deaths, score, gold and experience the mission paid (the
// mission manager applies the results before it opens), revealed one row
// after another on real time (a click on the background shows them all). The
// game runs at normal speed again however the player leaves; the hangar
// button (there from the start, so nobody waits to leave) goes back through
// the loading screen ("Hangar#Career" after a career mission above the
// tutorial, "Hangar#Home" otherwise). When the rows are shown: play again
// (endless, and a career mission without its prize, from the checkpoint
// reached) or the next mission (a career mission won, when there is one; held
// back while the profile's fighter is below the one it needs).
#include <string>

#include "core/EndReason.h"
#include "engine/scene/Routine.h"
#include "menus/MenuWidget.h"

struct AdSettings;

class WidgetStrikeEnded : public MenuWidget {
public:
    static WidgetStrikeEnded* Me;
    END_REASON EndReason = END_REASON::Victory;

    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;
    void SetData(const std::string& serializedData) override;
    void Update() override;
    static void ToHangar();
    static void PlayAgain();
    static void NextMission();
    // What play again and the next mission ask the loading screen for.
    static std::string PlayAgainRequest();
    static std::string NextMissionRequest();
    // The career mission after this one, when the script and the table have it; -1 otherwise.
    static int NextCareerMission();
    // Whether the profile's fighter is good enough for career mission `missionNo`.
    static bool FighterFits(int missionNo);
    // Seconds between two rows of the score animation.
    float RowDelay = 0.5f;
    bool Animating() const { return animating_; }
    void ShowAllNow();
    // What the hangar button asks the loading screen for.
    static std::string HangarRequest();
    // The play count after which leaving the results shows an interstitial: to the hangar after a
    // mission above 0, playing again by the kind of mission; -1 when no interstitial is asked for.
    static int InterstitialCount(int operation, int missionNo, bool toHangar, const AdSettings& ads);

private:
    void SetText(const char* label, const std::string& text);
    void Show(const char* name, bool on);
    engine::Routine ScoreAnimation();
    void ShowButtons();
    bool animating_ = false;
    engine::RoutineHandle animation_{};
};
