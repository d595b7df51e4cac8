#pragma once
// Rate us (popup RateUs): Rate marks the game rated and opens its store page;
// Later asks again after 30 hangar visits.
#include "menus/MenuWidget.h"

class WidgetRateUs : public MenuWidget {
public:
    void OnCreate() override;
    void UpdateGUIInfo() override;
    void btnRate_Clicked();
    void btnLater_Clicked();
};
