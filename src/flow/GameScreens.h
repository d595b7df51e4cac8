#pragma once
// What the game manager asks of the layers above it. The game flow sits below
// the menus and the mission runtime; they implement these and the game manager
// calls them through the interface, never by including them.
#include <string>

#include "core/Screens.h"

// The screens: the menu manager registers one (GameManager::Screens) when it
// is created. With none registered (tools, tests of the flow alone) the start
// and the scene loads run without screens.
class IGameScreens {
public:
    virtual ~IGameScreens() = default;
    virtual SECTION CurrentSection() = 0;
    virtual void GoToSection(SECTION section, const std::string& data) = 0;
    virtual void ShowPopupMessage(POPUP popup, const std::string& data) = 0;
    // The splash screen's and the loading screen's progress bars (0..1).
    virtual void SetSplashBar(float value) = 0;
    virtual void SetLoadBar(float value) = 0;
    virtual void SetTopBarActive(bool active) = 0;
    // The profile's values changed: the top bar shows them again.
    virtual void FillPlayerInfo() = 0;
};

// The mission runtime: a component of the main object of kind MissionManager
// implements it; the game manager finds it there (GameManager::MM).
class IMissionHost {
public:
    virtual ~IMissionHost() = default;
    // Builds the mission of the static mission state in the loaded scene.
    virtual void InitMission() = 0;
};
