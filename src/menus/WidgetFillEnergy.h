#pragma once
// The energy refill (popup FillEnergy, data: the price): one refill per
// showing, charged FillEnergyCost, refused once energy is full again; with
// one point left to full it asks once more before paying.
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetFillEnergy : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void btnChargeAll_Clicked();
    void btnWatchAd_Clicked();
    bool AwaitingConfirmation() const { return confirm_; }

private:
    SpendGuard buy_;
    bool confirm_ = false;
};
