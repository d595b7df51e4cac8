#pragma once
// Other games (popup OurGames): one game of CommonDB::OurGames at a time,
// Left and Right cycling. An empty list shows nothing and closes. Install
// opens the game's store link (only a safe one); once the game is installed
// its prize is paid once: its tag (the application id) is set before the gold.
#include "menus/MenuWidget.h"

class WidgetOurGames : public MenuWidget {
public:
    int itemIndex = 0;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Right_Clicked();
    void Left_Clicked();
    void btnInstall_Clicked();
    void texMain_Clicked();

private:
    void ShowInstallState(bool installed);
};
