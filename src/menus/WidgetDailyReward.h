#pragma once
// The daily reward (popup DailyRewardPopup): the five days' rewards, the
// progress through them, and the reward collected as the dialog opens, but
// only when it is due.
#include "menus/MenuWidget.h"

class WidgetDailyReward : public MenuWidget {
public:
    int Collected = 0;  // paid at this showing; 0 when it was not due
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
};
