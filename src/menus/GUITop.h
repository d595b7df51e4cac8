#pragma once
// The top bar over the hangar menus: besides the player's values (written by
// GUIManager), the energy bar with the time to the next point, and the energy
// button that offers a refill while energy is below capacity.
#include "menus/MenuWidget.h"

class GUITop : public MenuWidget {
public:
    void OnCreate() override;
    void Update() override;
    void RefreshEnergy();
    void btnEnergy_Clicked();

private:
    float timer_ = 0;
    float lastFill_ = -1;
};
