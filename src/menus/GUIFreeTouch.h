#pragma once
// The menus' drag surface: a full-screen widget under every screen, so it is
// pressed only where no button is. It turns one finger into begin-move, move
// (a smoothed axis that glides out after release) and end-move, a short press
// into a tap, two fingers into zoom by the change of their squared distance,
// and the mouse wheel into zoom too. The menu manager fills the handlers.
#include <functional>

#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {
class Widget;
}

class GUIFreeTouch : public engine::Behaviour {
public:
    // The surface that takes the presses (a widget on the same object, made when absent).
    engine::Widget* Surface = nullptr;

    float TapDuration = 0.125f;
    float LongDuration = 0.5f;
    float Sensitivity = 1.f;  // scaled by 960 / screen width on start
    float Smoothing = 6.f;
    // One wheel notch counts as a pinch that changes the squared distance by this much.
    float WheelSqrDistance = 8000.f;
    engine::Vec2 AxisDelta{0, 0}, AxisSmooth{0, 0}, ExactDelta{0, 0}, PrevTouchPos{0, 0};
    bool IsTouched = false;
    bool IsMoving = false;
    int FingerID = -1;
    int touchCount = 0;
    float initTouchSqrDist = 0;
    float StartPressTime = 0;

    std::function<void(engine::Vec2 screenPos)> OnTap;
    std::function<void()> OnBeginMove, OnEndMove;
    std::function<void(engine::Vec2 smoothAxis, engine::Vec2 exactDelta, engine::Vec2 screenPos)> OnMove;
    std::function<void(float sqrDistant)> OnZoom;

    // Scales the sensitivity to the screen (once).
    void Start(float screenWidth);
    // The press handler: the touches held now (screen pixels), the time now.
    void Press(bool pressed, const std::vector<engine::Vec2>& touches, const std::vector<bool>& began, float now);
    // The frame step with the touches held now and the (smoothed) frame time.
    void Step(const std::vector<engine::Vec2>& touches, float dt);
    void Wheel(float notches);

    void OnCreate() override;
    void Update() override;

private:
    void Gather(std::vector<engine::Vec2>& touches, std::vector<bool>& began) const;
    bool started_ = false;
};
