#pragma once
// The career list (section SelectMissionCareer): one item per career mission
// after the tutorial, open once the previous one is done, with its prize,
// stars and badge; a tap starts the mission or first recommends equipment.
#include <vector>

#include "menus/HangarRules.h"
#include "menus/MenuWidget.h"
#include "menus/SpendGuard.h"

class WidgetCareerSelectMission : public MenuWidget {
public:
    float ItemDistant = 200;
    float DownDistant = 60;
    std::vector<HangarRules::ScrollPair> MissionScrollPoses{{1, 0.f}, {40, 1.f}};

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void btnMain_Clicked(int missionNo);
    // The checkpoint a development build starts career missions from (0 in a release build).
    int DebugCheckpoint() const;
    static bool Open(int missionNo);
    int ItemCount() const { return int(items_.size()); }

private:
    // The items are made once the database names its missions: the screens are
    // made at the start, before the database is loaded.
    void BuildItems();
    std::vector<engine::GameObject*> items_;
    bool placed_ = false;
    SpendGuard start_;
};
