#pragma once
// The gift code dialog (popup GiftCode): the typed code goes to the shop's
// gift redeem, which says whether it paid.
#include "menus/MenuWidget.h"

class WidgetGiftCode : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void btnRedeem_Clicked();
};
