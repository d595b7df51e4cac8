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
