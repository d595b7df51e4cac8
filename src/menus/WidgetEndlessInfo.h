#pragma once
// The endless mission's info dialog (popup EndlessInfo, data "mission#x#y"):
// its name, stars and either the start button (one energy point) or the
// unlock-sooner offer for a mission the trophies do not open yet.
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetEndlessInfo : public MenuWidget {
public:
    int MissionNo = 0;
    void OnCreate() override;
    // Already on screen (another icon was tapped): the new mission's data applies at once.
    void Show(float delay, const std::string& serializedData) override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void btnStartMission_Clicked();
    void btnUnlockSooner_Clicked();
    bool Mirrored() const { return mirrored_; }

private:
    void Mirror();
    SpendGuard start_;
    bool mirrored_ = false;
};
