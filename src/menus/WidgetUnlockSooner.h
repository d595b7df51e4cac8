#pragma once
// The unlock-sooner confirmation (popup UnlockSooner, data
// "Missile|Mission#price#id#message"): one unlock per showing, re-checked
// (still locked, gold enough for what the unlock really charges) at the
// moment of paying.
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetUnlockSooner : public MenuWidget {
public:
    std::string UnlockKind;
    int SpendGoldAmount = 0;
    int UnlockID = -1;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void btnUnlock_Clicked();
    // What the unlock charges: the database's price of the item, which the
    // transaction takes, not the figure the data carried.
    int Price() const;

    bool Mirrored() const { return mirrored_; }

private:
    bool StillLocked() const;
    // Right to left the button reads its word first, then the price.
    void Mirror();
    bool mirrored_ = false;
    SpendGuard buy_;
};
