#pragma once
// The invitation dialog (popup InviteCode): the player's own code to share,
// and a friend's code to redeem once (the shop refuses a second redeem while
// the first is on its way).
#include "menus/MenuWidget.h"

class WidgetInviteCode : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void btnInviteFriend_Clicked();
    void btnRedeem_Clicked();
};
