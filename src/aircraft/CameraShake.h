#pragma once
// A hand-held sway on curves, added to the object's pose every frame; its
// parent or animation resets the local pose each frame.
#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"

class CameraShake : public engine::Behaviour {
public:
    engine::Curve curvX, curvY, curvPosX, curvPosY;
    engine::Vec2 curvProp{1, 0};     // x time scale, y amplitude (degrees)
    engine::Vec2 curvPropPos{1, 0};  // x time scale, y amplitude (units)
    void LateUpdate() override;
    void Apply(float t);
};
