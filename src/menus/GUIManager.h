#pragma once
// The menu manager: which section is current, which popups are open, the
// loading and splash screens' bars, and the hand-over of the load-scene
// request to the game manager. Screens register their widgets later; until a
// section has a widget, opening it only records it as current.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "menus/MenuTypes.h"

class GUIManager : public engine::Behaviour {
public:
    static GUIManager* Me;

    void OnCreate() override;
    void OnFirstRun() override;
    void Update() override;
    void OnDestroy() override;

    static void GoToSection(SECTION section, const std::string& data = "");
    static void ShowPopupMessage(POPUP popup, const std::string& data = "");
    static void HidePopup(POPUP popup);
    static void GoBacK();

    static SECTION CurrentSection();
    static const std::string& CurrentSectionData();
    static const std::vector<POPUP>& OpenPopups();
    // Sections opened in this run, oldest first (the run report and tests read it).
    static const std::vector<std::string>& History();

    // The splash screen's and the load screen's progress bars (0..1).
    static void SetSplashBar(float value);
    static float SplashBar();
    static void SetLoadBar(float value);
    static float LoadBar();

    // The menus' player information (avatar, name, experience, trophies, gold).
    static void FillPlayerInfo();
    // The top bar of the hangar menus.
    static void SetTopBarActive(bool active);

private:
    void HandleLoadScene(const std::string& data);
    // The load section calls the game manager once it has faded in: one frame later.
    std::string pendingLoad_;
    int pendingFrames_ = -1;
};
