#pragma once
// The recommendation before a career mission (popup Recommended, data:
// mission#checkpoint): lists the fighter and the weapons the mission asks for
// that the player lacks; Continue starts the mission once per showing.
#include <string>

#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetRecommended : public MenuWidget {
public:
    int MissionNo = -1;
    int CheckPoint = 0;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void btnContinue_Clicked();
    // The dialog's text for the shown mission and the live profile.
    std::string Message() const;

private:
    SpendGuard start_;
};
