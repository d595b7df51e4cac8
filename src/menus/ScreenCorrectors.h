#pragma once
// Screen-shape correctors. TabletCorrector scales its object on screens
// narrower than 1.65:1; NotchCorrector moves an edge-anchored element out of
// the notch's safe-area inset on its side.
#include "engine/scene/Component.h"

class TabletCorrector : public engine::Behaviour {
public:
    void Correct(float factor);
};

class NotchCorrector : public engine::Behaviour {
public:
    enum Side { Left = 1, Right = -1 };
    int orientation = Left;
    void OnCreate() override;
    void Update() override;
    // Safe-area insets in pixels and the phone side (+1 landscape-left, -1
    // otherwise); the desktop has none (tests set them).
    static float SafeLeft, SafeRight;
    static int PhoneSide;
    float Offset() const { return offset_; }

private:
    float initialX_ = 0;
    float offset_ = 0;
    int side_ = 1;
};

// The tablet scale factor for a screen aspect (width / height): 1 at 1.65 and wider.
float TabletScaleCorrection(float aspect, float maxTabletScaleCorrection);
