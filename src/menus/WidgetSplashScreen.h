#pragma once
// The splash screen (section SplashScreen): a tip of the day, the start-up
// progress bar with the stage running, the player's masked account id, and in
// debug builds the device's address. Its black backdrop
// ("Backdrop") fades out FadeStart seconds after it appeared.
#include <string>

#include "menus/MenuWidget.h"

class WidgetSplashScreen : public MenuWidget {
public:
    float FadeStart = 0.5f;
    float FadeSpeed = 1.5f;

    void OnCreate() override;
    void Update() override;
    void SetPercent(float percent);
    float Percent() const { return percent_; }
    // The first IPv4 address of this machine's host entry ("0.0.0.0": none).
    static std::string LocalIPAddress();

    // lblLoading: the start's server stage while one runs, else the layout's
    // "loading" text; lblUserId: the account id, masked as in the logs.
    void ShowStartStage();

private:
    void ShowAddress();
    double startTime_ = 0;
    float percent_ = 0.01f;
    bool tipShown_ = false;
    bool picturesPreloaded_ = false;  // every menu picture decoded: the splash stops asking
    bool addressDone_ = false;
    bool stageShown_ = false;  // lblLoading shows a start stage
};
