#pragma once
// The endless-mission map (section SelectMissionEndless): one icon and one
// button per mission, yellow and open once done or once the trophies reach
// its score, red and locked otherwise. Choosing one opens its info dialog.
#include "engine/base/MathTypes.h"
#include "menus/MenuWidget.h"

class WidgetEndlessSelectMission : public MenuWidget {
public:
    static constexpr int MissionSlots = 6;
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void SettledDown() override;
    void Select(int missionNo);
    void DeselectAll();
    // The free-touch surface: a tap selects the one icon nearest to it (within
    // TapRadius interface units); a drag pans the map by the finger's pixels,
    // as far as MapPan from where the layout put it.
    void MapTap(engine::Vec2 screenPos);
    void DragMap(engine::Vec2 exactDelta);
    float TapRadius = 70.f;
    engine::Vec2 MapPan{140.f, 80.f};
    // Open: done, or the trophies reach its score.
    static bool EnoughScore(int missionNo);

private:
    int selected_ = -1;
    bool mapHomeKnown_ = false;
    engine::Vec2 mapHome_{0, 0};
};
