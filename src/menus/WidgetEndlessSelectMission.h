#pragma once
// The endless-mission map (section SelectMissionEndless): one icon and one
// button per mission, yellow and open once done or once the trophies reach
// its score, red and locked otherwise. Choosing one opens its info dialog.
#include "menus/MenuWidget.h"

class WidgetEndlessSelectMission : public MenuWidget {
public:
    static constexpr int MissionSlots = 5;
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void SettledDown() override;
    void Select(int missionNo);
    void DeselectAll();
    // Open: done, or the trophies reach its score.
    static bool EnoughScore(int missionNo);

private:
    int selected_ = -1;
};
