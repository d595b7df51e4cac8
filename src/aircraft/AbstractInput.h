#pragma once
// The base of every input component: its tuning from the database and the
// shared conditioning (clamp, dead zone, constant-rate smoothing).
#include "database/DBRecords.h"
#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"

class AbstractInput : public engine::Behaviour {
public:
    float DeadZone = 0;
    float Sensitivity = 1;
    float Smoothing = 0;
    float Gravity = 0;
    float FastRoll = 0;
    engine::Vec3 RawAxis{0.f};
    engine::Vec3 Axis{0.f};
    engine::Curve curvAxis;

    void Apply(const InputData& data);
    void DoClampAndDeadZone();
    // Moves Axis toward RawAxis by at most delTime / Smoothing per component;
    // a Smoothing of 0 (or less) jumps straight to the raw reading.
    void DoSmoothing(float delTime);
    // Axis toward zero by the factor clamp(Gravity × dt, 0, 1).
    void DecayAxis(float dt);
    void ZeroAxes();

    // Screen width in pixels (the window's; 1280 when there is none).
    static float ScreenWidth();
    static float ScreenHeight();
};
