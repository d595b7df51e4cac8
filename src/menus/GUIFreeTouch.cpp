/*
 * Turns presses on a full-screen widget into tap, move, zoom and begin/end callbacks. The widget's
 * press handler records where and when a finger went down and decides on release whether it was a
 * tap. Update then gathers the held touches each frame and feeds them to Step, which follows the
 * finger or lets the last motion glide out. Both paths share PrevTouchPos, AxisSmooth and
 * IsMoving.
 */
#include "menus/GUIFreeTouch.h"

#include <algorithm>

#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Widget.h"

namespace {
float SqrDistance(engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}
float SqrLength(engine::Vec2 v) { return v.x * v.x + v.y * v.y; }
}  // namespace

void GUIFreeTouch::OnCreate() {
    if (!Surface) Surface = gameObject()->GetComponent<engine::Widget>();
    if (!Surface) Surface = gameObject()->AddComponent<engine::Widget>();
    // The widget keeps this callback, so it holds a handle rather than a bare pointer and does
    // nothing once the component is gone.
    engine::Handle<GUIFreeTouch> self(this);
    Surface->OnPress([self](bool pressed) {
        GUIFreeTouch* t = self.Get();
        if (!t) return;
        std::vector<engine::Vec2> touches;
        std::vector<bool> began;
        t->Gather(touches, began);
        t->Press(pressed, touches, began, static_cast<float>(engine::Time::UnscaledTime()));
    });
}

void GUIFreeTouch::Start(float screenWidth) {
    // Sensitivity is multiplied in place, so a second call would scale it twice. A value of 0.6
    // becomes 0.3 on a screen 1920 wide.
    if (started_) return;
    started_ = true;
    // The same finger travel turns the view as far on any screen width.
    if (screenWidth > 0) Sensitivity *= 960.f / screenWidth;
}

void GUIFreeTouch::Gather(std::vector<engine::Vec2>& touches, std::vector<bool>& began) const {
    const engine::IInput* in = engine::Kernel().input;
    if (!in) return;
    for (const engine::Touch& t : in->Touches()) {
        // Lifted fingers are left out, so indices count held touches and both lists stay parallel.
        if (t.phase == engine::TouchPhase::Ended) continue;
        touches.push_back(t.position);
        began.push_back(t.phase == engine::TouchPhase::Began);
    }
}

void GUIFreeTouch::Press(bool pressed, const std::vector<engine::Vec2>& touches, const std::vector<bool>& began,
                         float now) {
    for (std::size_t i = 0; i < touches.size() && i < began.size(); ++i)
        if (began[i]) {
            // FingerID is a position in the list of held touches; with several new ones the last
            // wins. Storing its position makes the next delta start at the press instead of
            // jumping from the previous one.
            FingerID = static_cast<int>(i);
            PrevTouchPos = touches[i];
        }
    touchCount = static_cast<int>(touches.size());
    if (touchCount >= 2) initTouchSqrDist = SqrDistance(touches[0], touches[1]);
    IsTouched = pressed;
    if (pressed) {
        StartPressTime = now;
        return;
    }
    // A short press is a tap, unless it ends a fling that is still gliding.
    const bool flinging = IsMoving && SqrLength(AxisSmooth) >= 0.02f;
    if (now - StartPressTime < TapDuration && !flinging && OnTap) OnTap(PrevTouchPos);
    StartPressTime = 0;
    ExactDelta = {0, 0};
}

void GUIFreeTouch::Step(const std::vector<engine::Vec2>& touches, float dt) {
    if (IsTouched) {
        // The list shrinks when a finger lifts, so an index out of range falls back to the first
        // touch.
        const std::size_t finger = FingerID >= 0 && FingerID < static_cast<int>(touches.size())
                                       ? static_cast<std::size_t>(FingerID)
                                       : 0;
        const engine::Vec2 at = touches.empty() ? PrevTouchPos : touches[finger];
        ExactDelta = at - PrevTouchPos;
        PrevTouchPos = at;
        AxisDelta = AxisSmooth = ExactDelta * Sensitivity;
        if (!IsMoving) {
            IsMoving = true;
            if (OnBeginMove) OnBeginMove();
        }
    } else {
        // With Smoothing 6 and dt 0.02, k is 0.2, so a fifth of the axis goes this frame. The
        // clamp keeps a long frame from reversing it.
        const float k = Smoothing > 0 ? std::clamp(60.f / Smoothing * dt, 0.f, 1.f) : 1.f;
        AxisSmooth -= AxisSmooth * k;
        if (SqrLength(AxisSmooth) < 0.01f) {
            AxisSmooth = {0, 0};
            if (IsMoving) {
                IsMoving = false;
                if (OnEndMove) OnEndMove();
            }
            return;
        }
        if (!IsMoving) return;
    }
    if (touches.size() < 2) {
        if (OnMove) OnMove(AxisSmooth, ExactDelta, PrevTouchPos);
    } else {
        const float d = SqrDistance(touches[0], touches[1]);
        if (OnZoom) OnZoom(d - initTouchSqrDist);
        // Moving the reference on makes each zoom call carry the change since the last one:
        // fingers going from 100 to 110 apart give 12100 - 10000 = 2100.
        initTouchSqrDist = d;
    }
}

void GUIFreeTouch::Wheel(float notches) {
    if (notches != 0.f && OnZoom) OnZoom(notches * WheelSqrDistance);
}

void GUIFreeTouch::Update() {
    if (!started_) {
        const engine::IWindow* w = engine::Kernel().window;
        Start(w ? static_cast<float>(w->Width()) : 1280.f);
    }
    std::vector<engine::Vec2> touches;
    std::vector<bool> began;
    Gather(touches, began);
    Step(touches, engine::Time::UnscaledDelta());
    if (const engine::IInput* in = engine::Kernel().input) Wheel(in->WheelDelta());
}
