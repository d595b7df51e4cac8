#pragma once
// The intro before a mission (section StrikeBegin): the tutorial's title
// sequence (the makers' logo, the game's logo, the far camera's start), or the
// mission's name with its description typed beneath it, the endless wave
// number, or the online line-up. At its end the player's pilot is ready and
// the mission manager begins the strike.
#include <string>

#include "engine/scene/Routine.h"
#include "menus/MenuWidget.h"

namespace engine {
class GameObject;
class Widget;
}  // namespace engine

class WidgetStrikeBegin : public MenuWidget {
public:
    static WidgetStrikeBegin* Me;
    bool CanShowCalibration = false;
    // Seconds of the tutorial's own waits (the logo fades run on top).
    float TutorialLogoWait = 1.5f, TutorialTitleWait = 3.f, TutorialEngineWait = 6.f;

    void OnCreate() override;
    void OnDestroy() override;
    void SetData(const std::string& serializedData) override;
    void Update() override;
    // True while an intro runs (the pilot is not ready yet).
    bool Playing() const { return playing_; }
    // What the intro shows for the mission now in MissionState: "tutorial",
    // "career", "endless" or "online".
    static std::string Kind();
    // The main line and the typed description for a career or online mission.
    static std::string Title();
    static std::string Description();
    // The online line-up: the own team on the left, the others on the right.
    void FillLineUp() const;

private:
    engine::Routine Intro();
    engine::Widget* W(const char* name) const;
    void Show(const char* name, bool on) const;
    void PilotReady();
    engine::RoutineHandle intro_{};
    bool playing_ = false;
};
