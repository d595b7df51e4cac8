#pragma once
// The loading screen (section LoadScene). Its data names what to load:
// "Hangar#Home" / "Hangar#Career", "0#mission#checkpoint" (career),
// "1#mission" (endless), "<operation>#<scene>" (online). Once it has faded in
// it hands the request to the game manager, once per show.
#include <functional>

#include "menus/MenuWidget.h"

class WidgetLoadScene : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void Update() override;
    void SetPercent(float percent);
    float Percent() const { return percent_; }
    bool Armed() const { return armed_; }
    // The picture shown for the current data ("picHangar", "picStory", ... or empty).
    const std::string& Picture() const { return picture_; }

    // Counts a mission start for the ads' play counter; the player's jet sound stops.
    // Where the requests go: the game manager's loads unless replaced (tests).
    struct Loader {
        std::function<void(bool returnFromCareer)> hangar;
        std::function<void(int missionNo, int checkPoint)> story;
        std::function<void(int missionNo)> endless;
        std::function<void(int operationUID, int sceneNo)> online;
    };
    static Loader Loads;
    static std::function<void()> MissionPlayCounted;
    static std::function<void()> StopJetSound;
    static const char* const PictureNames[6];

private:
    void HandOver();
    bool armed_ = false;
    float percent_ = 0.01f;
    std::string picture_;
};

// A random tip of the day on the label "lblTip" (nothing when there are none).
void ShowRandomTip(engine::GameObject* screen);
