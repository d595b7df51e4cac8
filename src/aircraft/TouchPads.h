#pragma once
// The two touch pads of the strike screen. On the desktop the mouse is one
// finger and the whole screen is the pad.
#include "aircraft/AbstractInput.h"

namespace engine {
struct Touch;
}

// Shared press tracking: a touch that began while the pad was free presses it;
// its finger ending releases it. A finger missing from a frame's touches
// leaves the pad as it was (no reading from the screen origin).
class TouchPadBase : public AbstractInput {
public:
    bool IsTouched = false;
    int FingerID = -1;
    float screenCorrection = 20.f / 1280.f;

    virtual void OnPress(bool pressed) = 0;

protected:
    // Presses or releases from the frame's touches; returns the held finger's
    // touch, or nullptr when it is not among them.
    const engine::Touch* TrackFinger();
    virtual void OnTouchBegan(const engine::Touch& t) = 0;
    float SafeSensitivity() const { return Sensitivity > 0 ? Sensitivity : 1.f; }
};

// Drag anywhere: the offset from a reference point sets the stick.
class GUILookTouchPad : public TouchPadBase {
public:
    engine::Vec2 StartAxis{0.f};
    engine::Vec2 PrevTouchPos{0.f};

    void OnEnable() override;
    void Update() override;
    void OnPress(bool pressed) override;

protected:
    void OnTouchBegan(const engine::Touch& t) override;
};

// A floating stick drawn where the finger lands.
class GUIMoveTouchPad : public TouchPadBase {
public:
    float desAlpha = 0;
    float BackAlpha = 0, KnobAlpha = 0;   // the sprites' opacities
    engine::Vec2 BackPos{0.f}, KnobPos{0.f};  // the sprites' positions, UI units
    float LimitX = 90;                     // the Limit marker's local x, UI units
    engine::Curve curvSensitivity = engine::Curve::Linear(-1, -1, 1, 1);
    float PxRadius = 1;
    engine::Vec2 InitTouchPosPx{0.f};
    engine::Vec2 screenSize{1280.f, 720.f};  // the pad widget's size, UI units

    void OnEnable() override;
    void Update() override;
    void OnPress(bool pressed) override;
    engine::Vec2 ScreenToPad(engine::Vec2 px) const;

protected:
    void OnTouchBegan(const engine::Touch& t) override;
};

// A floating-stick variant that stays where it is laid out: the touch that
// began nearest its centre presses it and re-centres it there; the offset from
// the centre, clamped to the limit, gives the new axes through `Distribution`,
// and the axes ease towards them in the strike. Nothing reads its axes yet:
// the mixer takes the plain floating stick.
class GUIMoveTouchPadDy : public engine::Behaviour {
public:
    engine::Vec2 CenterTouchPos{640.f, 360.f};  // its screen position, pixels (origin bottom-left)
    float Limit = 90;                           // pixel distance from the centre to the Limit marker
    float XScale = 1, YScale = 1;
    engine::Curve Distribution = engine::Curve::Linear(-1, -1, 1, 1);
    float Sharpness = 1;
    float AxisX = 0, AxisY = 0, NewAxisX = 0, NewAxisY = 0;
    bool IsTouched = false;
    int FingerID = -1;
    float Sensitivity = 1, PxRadiusWalk = 1;
    float BackgroundAlpha = 0;  // the background sprite's opacity
    engine::Vec2 KnobPos{0.f};  // the knob's offset from the centre, pixels

    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Vec2 center_{0.f};
};
