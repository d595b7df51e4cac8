#pragma once
// The pause menu (popup PauseMenu, offline missions): the game stands still
// while it is open and goes on at the time scale it had before (a slowed
// replay stays slowed). Resume goes back; Quit goes back and ends the mission
// for the hangar (the results screen follows, then the hangar).
#include "menus/MenuWidget.h"

class WidgetPause : public MenuWidget {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Back() override;
    // The Quit button's action.
    static void QuitMission();

private:
    void Freeze();
    void Thaw();
    bool frozen_ = false;
    float scaleBefore_ = 1;
};
