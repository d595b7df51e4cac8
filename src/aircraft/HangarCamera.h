#pragma once
// The hangar's camera: it orbits the shown fighter slowly on the home and
// free-view screens, the player turns and raises the orbit by dragging and
// moves it closer or farther by pinching or the wheel, the orbit radius
// follows the shown fighter's distance at most 3 units a second, and the
// purchase screen takes a fixed pose. Elsewhere it stays where it is.
#include "core/Screens.h"
#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"

namespace engine {
class Transform;
class CameraComponent;
}  // namespace engine

class HangarCamera : public engine::Behaviour {
public:
    engine::Curve Curve1 = engine::Curve::EaseInOut(0.f, 0.02f, 2.f, 1.f);
    float StaticSpeed = 0.002f;  // radians per second
    float PromoFOV = 50.f;
    engine::Transform* PromoTarget = nullptr;
    engine::Transform* PromoTransform = nullptr;
    engine::Transform* BuyAnimationCamera = nullptr;
    float PromoAngle = 0.f;
    float PromoHeight = 12.f;
    float PromoMinHeight = 10.f;
    float PromoMaxHeight = 20.f;
    float PromoCamInitDist = 30.f;
    float PromoCamDist = 30.f;
    double _Timer = 0;
    // Zoom multiplies the wanted radius, within MinZoom..MaxZoom; a pinch that
    // changes the squared finger distance by 10,000 px² moves it by 0.1.
    float ZoomScale = 1.f;
    float MinZoom = 0.7f;
    float MaxZoom = 1.5f;
    float ZoomPerSqrPixel = 1e-5f;
    engine::CameraComponent* Camera = nullptr;

    void ChangeState();
    // Puts the camera on its orbit at the wanted radius, looking at the target (a new scene).
    void Snap();
    // The free-touch surface's drag, by its smoothed axis.
    void Drag(engine::Vec2 smoothAxis);
    void Zoom(float sqrDistanceChange);
    // One frame: dt seconds in the given menu section at real time `now`.
    void Step(float dt, SECTION section, double now);

    void OnCreate() override;
    void LateUpdate() override;
};
