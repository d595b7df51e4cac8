#pragma once
// The ammunition dialog (popup BuyAmmo, data: the missile id): a slider over
// the pack sizes, the ammunition and price it gives, and one purchase per
// showing. The largest packs ask again before paying.
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetBuyAmmo : public MenuWidget {
public:
    static constexpr int ConfirmPacks = 150;  // from this pack size on, a second tap confirms
    int MissileID = -1;
    int Packs = 1;
    int Gold = 0;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void SliderChanged(float value);
    void btnBuyAmmo_Clicked();
    bool AwaitingConfirmation() const { return confirm_; }

    bool Mirrored() const { return mirrored_; }

private:
    // Right to left the amount and the price change sides and the slider grows toward the left.
    void Mirror();
    SpendGuard buy_;
    bool confirm_ = false;
    bool mirrored_ = false;
};
