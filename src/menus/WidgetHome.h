#pragma once
// The hangar's home screen (section Home): the fighter carousel with the shown
// fighter's stats and its start-or-buy button, the three missile slots, the
// support and anti-missile stocks, the daily reward's countdown and the
// entries to the other hangar menus.
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetHome : public MenuWidget {
public:
    int CurrentFighterID = 0;  // the fighter shown; 0 = take the profile's
    float DesPlaneSelPos = 0;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Update() override;

    void btnNextFighter_Clicked();
    void btnPrevFighter_Clicked();
    void btnStartMissionOrBuyFighter_Clicked();
    void btnDailyReward_Clicked();
    void btnTarvikGames_Clicked();
    void CheckSpinCouponAvailable();

private:
    void FillFighter();
    void FillSlots();
    SpendGuard buy_;
};
