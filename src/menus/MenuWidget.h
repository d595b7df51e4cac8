#pragma once
// Base of every menu screen and dialog: a component that animates itself in
// and out through a queue of show and hide requests, takes its input as one
// text of '#'-separated fields, and has four hooks (data arrived, refresh,
// settled, back). Animations run on real time, so menus work while the game
// is paused.
//
// A screen class derives from MenuWidget, overrides the hooks it needs and is
// registered under its class name (RegisterMenuComponents) so a layout file can
// carry it: { "components": [ { "type": "WidgetHome" } ] }.
#include <deque>
#include <string>
#include <vector>

#include "engine/math/Curve.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
}

class MenuWidget : public engine::Behaviour {
public:
    struct SHOW {
        bool Show = true;
        double Delay = 0;  // real time at which the animation starts
        std::string Data;
    };

    MenuWidget();
    MenuWidget(const MenuWidget&) = default;

    float ShowPercent = 1;
    engine::Curve ShowCurve;
    engine::Curve HideCurve;
    float AnimationTimeMultiplyer = 3;
    engine::Button* btnDefault = nullptr;
    bool LastStateIsShow = true;
    float SecondTimer = 0;
    bool UpdateOnSecond = false;
    std::vector<std::string> widgetData;
    std::deque<SHOW> ShowQueue;
    bool PrevStat = true;
    bool DataWasSet = false;
    bool IsShowing = false;
    // Curves as JSON key lists (engine::Curve::FromJsonText); set from layout
    // files, read when they change. Empty: the default ease curves.
    std::string ShowCurveText, HideCurveText;
    // Name of the child button that the confirm key presses (layout files).
    std::string DefaultButtonName;

    // Requests a show `delay` seconds of real time from now with its data. A
    // request that repeats the last queued one is ignored.
    virtual void Show(float delay, const std::string& serializedData);
    virtual void Hide();
    virtual void SetData(const std::string& serializedData);
    virtual void UpdateGUIInfo() {}
    virtual void SettledDown() {}
    virtual void Back() {}
    // A screen with an inner panel open closes it on the back key and returns
    // true: the menus then go nowhere else.
    virtual bool ConsumeBack() { return false; }
    // While true (a key being rebound) the menus leave the keyboard to the screen.
    virtual bool CapturesKeys() const { return false; }

    // The per-frame step; subclasses with their own Update call it first.
    void Step();
    void Update() override { Step(); }

    // Puts the widget straight into the hidden state (inactive, data pending).
    void ResetHidden();
    // The field at index, or fallback when there is none.
    const std::string& Field(std::size_t index, const std::string& fallback = Empty()) const;

    // Splits a data text at '#' ("" gives one empty field).
    static std::vector<std::string> SplitData(const std::string& data);
    // Real time, in seconds (the clock menus animate on).
    static double Now();
    static const std::string& Empty();

protected:
    // Draws ShowPercent; the default sets the alpha of this object's widget.
    virtual void ApplyShowPercent();

private:
    void RefreshCurves();
    std::string parsedShow_, parsedHide_;
};
