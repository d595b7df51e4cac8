/*
 * Turns finger touches into stick axes for three on-screen pads. The look pad and the floating
 * stick share TrackFinger, which their Update calls first to press, follow or release the pad;
 * they then set RawAxis from the finger's travel and run the inherited clamp and smoothing. The
 * third pad does its own tracking and easing. OnEnable clears the finger state and must run before
 * Update, since two of the pads derive their pixel scales there. Outside the Strike mode touches
 * are still tracked, but the axes end every frame at zero.
 */
#include "aircraft/TouchPads.h"

#include <cmath>

#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"

using engine::Mathf;

const engine::Touch* TouchPadBase::TrackFinger() {
    const engine::IInput* in = engine::Kernel().input;
    if (!in) return nullptr;
    if (!IsTouched) {
        // The first began-touch in list order takes the pad; a second finger landing in the same
        // frame is ignored.
        for (const engine::Touch& t : in->Touches())
            if (t.phase == engine::TouchPhase::Began) {
                // OnPress sets IsTouched and OnTouchBegan stores the finger's id, so the search
                // below already finds this touch in the frame of the press.
                OnPress(true);
                OnTouchBegan(t);
                break;
            }
    }
    if (!IsTouched) return nullptr;
    for (const engine::Touch& t : in->Touches())
        if (t.fingerId == FingerID) {
            // The lifting touch yields no reading: the caller gets null and IsTouched is already
            // false.
            if (t.phase == engine::TouchPhase::Ended) {
                OnPress(false);
                return nullptr;
            }
            return &t;
        }
    return nullptr;
}

// ---- look pad ----

void GUILookTouchPad::OnEnable() {
    IsTouched = false;
    FingerID = -1;
    ZeroAxes();
    StartAxis = engine::Vec2(0.f);
    // Scales travel by screen width: at 1280 pixels it is 1/64, so 64 pixels make 1 unit and a
    // full-width drag makes 20 on any screen.
    screenCorrection = 20.f / ScreenWidth();
}

void GUILookTouchPad::OnPress(bool pressed) {
    IsTouched = pressed;
    if (!pressed) FingerID = -1;
}

void GUILookTouchPad::OnTouchBegan(const engine::Touch& t) {
    FingerID = t.fingerId;
    PrevTouchPos = t.position;
    // Travel is added to the axis as it stands now, so pressing while the stick is still returning
    // does not make it jump.
    StartAxis = engine::Vec2(Axis.x, Axis.y);
    RawAxis.x = Axis.x;
    RawAxis.y = Axis.y;
}

void GUILookTouchPad::Update() {
    const float dt = engine::Time::Delta();
    const engine::Touch* t = TrackFinger();
    if (IsTouched) {
        if (t) {
            const float s = SafeSensitivity();
            engine::Vec2 delta = (t->position - PrevTouchPos) * screenCorrection;
            if (std::fabs(delta.x) < DeadZone) delta.x = 0;
            if (std::fabs(delta.y) < DeadZone) delta.y = 0;
            RawAxis.x = StartAxis.x + delta.x * s;
            RawAxis.y = StartAxis.y + delta.y * s;
            DoClampAndDeadZone();
            DoSmoothing(dt);
            // Beyond the clamp the reference is dragged along with the finger.
            const engine::Vec2 raw(RawAxis.x, RawAxis.y);
            // Unclamped, this gives back the same reference. With s = 1 and a scale of 1/64, a
            // finger 128 pixels out gives 2; if the clamp leaves raw at 1 and StartAxis is 0, the
            // reference lands 64 pixels behind the finger, and turning back acts at once.
            PrevTouchPos = t->position - (raw - StartAxis) / s / screenCorrection;
        }
    } else {
        // Reached only after a release. A held finger missing from this frame neither reads nor
        // decays.
        DecayAxis(dt);
    }
    if (GameManager::GameMode != GameMODE::Strike) ZeroAxes();
}

// ---- floating stick ----

void GUIMoveTouchPad::OnEnable() {
    IsTouched = false;
    FingerID = -1;
    ZeroAxes();
    // Converts the limit from UI units to pixels: 90 units on a pad 1280 units wide and a screen
    // 1920 pixels wide give 135.
    PxRadius = LimitX * ScreenWidth() / (screenSize.x > 0 ? screenSize.x : 1.f);
    // With a positive radius, the division by len in Update happens only when len is above zero.
    if (PxRadius <= 0) PxRadius = 1;
    screenCorrection = 20.f / ScreenWidth();
}

engine::Vec2 GUIMoveTouchPad::ScreenToPad(engine::Vec2 px) const {
    // Moves the origin from the screen's corner to its centre: on a pad 1280 units wide, the left
    // edge maps to -640 and the right edge to 640.
    return {screenSize.x * (px.x / ScreenWidth() - 0.5f), screenSize.y * (px.y / ScreenHeight() - 0.5f)};
}

void GUIMoveTouchPad::OnPress(bool pressed) {
    IsTouched = pressed;
    desAlpha = pressed ? 1.f : 0.f;
    if (!pressed) FingerID = -1;
}

void GUIMoveTouchPad::OnTouchBegan(const engine::Touch& t) {
    FingerID = t.fingerId;
    InitTouchPosPx = t.position;
    BackPos = ScreenToPad(t.position);
}

void GUIMoveTouchPad::Update() {
    const float dt = engine::Time::Delta();
    const engine::Touch* t = TrackFinger();
    if (IsTouched && t) {
        engine::Vec2 p = t->position;
        engine::Vec2 v = p - InitTouchPosPx;
        if (std::fabs(v.x) < DeadZone) v.x = 0;
        if (std::fabs(v.y) < DeadZone) v.y = 0;
        const float len = std::sqrt(v.x * v.x + v.y * v.y);
        // Past the radius the point is pulled back to the rim: with a radius of 135, a finger 270
        // pixels to the right counts as 135.
        if (len > PxRadius) p = InitTouchPosPx + v / len * PxRadius;
        const float k = screenCorrection * SafeSensitivity();
        RawAxis.x = curvSensitivity.Evaluate(k * (p.x - InitTouchPosPx.x));
        RawAxis.y = curvSensitivity.Evaluate(k * (p.y - InitTouchPosPx.y));
        KnobPos = ScreenToPad(p);
        DoClampAndDeadZone();
        DoSmoothing(dt);
    }
    if (GameManager::GameMode == GameMODE::Strike)
        DecayAxis(dt);
    else
        ZeroAxes();
    // Closes part of the gap each frame, a tenth at 0.02 s. The clamp makes a frame longer than
    // 0.2 s land on the target instead of overshooting.
    BackAlpha += (desAlpha - BackAlpha) * Mathf::Clamp01(5 * dt);
    KnobAlpha = BackAlpha;
}

// ---- fixed floating stick ----

void GUIMoveTouchPadDy::OnCreate() {
    // A limit of zero or less becomes 1, so the inverse below stays finite. With 90, an offset of
    // 45 pixels reads as 0.5 and the rim as 1.
    PxRadiusWalk = Limit > 0 ? Limit : 1.f;
    Sensitivity = 1.f / PxRadiusWalk;
}

void GUIMoveTouchPadDy::OnEnable() {
    AxisX = AxisY = NewAxisX = NewAxisY = 0;
    IsTouched = false;
    FingerID = -1;
    center_ = CenterTouchPos;
    KnobPos = engine::Vec2(0.f);
    BackgroundAlpha = 0;
}

void GUIMoveTouchPadDy::Update() {
    const float dt = engine::Time::Delta();
    const engine::IInput* in = engine::Kernel().input;
    const engine::Touch* held = nullptr;
    if (in) {
        if (!IsTouched) {
            // The began-touch nearest the centre presses the stick and re-centres it.
            const engine::Touch* nearest = nullptr;
            float best = 0;
            for (const engine::Touch& t : in->Touches()) {
                if (t.phase != engine::TouchPhase::Began) continue;
                const engine::Vec2 d = t.position - CenterTouchPos;
                const float d2 = d.x * d.x + d.y * d.y;
                // Squared distances are enough for comparing, and on a tie the earlier touch is
                // kept.
                if (!nearest || d2 < best) nearest = &t, best = d2;
            }
            if (nearest) {
                IsTouched = true;
                FingerID = nearest->fingerId;
                center_ = nearest->position;
            }
        }
        if (IsTouched)
            for (const engine::Touch& t : in->Touches())
                if (t.fingerId == FingerID) held = &t;
        if (IsTouched && held && held->phase == engine::TouchPhase::Ended) {
            IsTouched = false;
            FingerID = -1;
            held = nullptr;
            KnobPos = engine::Vec2(0.f);
            // Clearing the targets lets the axes ease back to the middle; otherwise they would
            // keep easing towards the last reading.
            NewAxisX = NewAxisY = 0;
            center_ = CenterTouchPos;
        }
    }
    if (IsTouched) {
        BackgroundAlpha = 1;
        // When the finger is missing from the list, the knob and the target axes keep their last
        // values.
        if (held) {
            engine::Vec2 offset = held->position - center_;
            const float len = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            if (len > PxRadiusWalk) offset *= PxRadiusWalk / len;
            KnobPos = offset;
            NewAxisX = Distribution.Evaluate(offset.x * Sensitivity);
            NewAxisY = Distribution.Evaluate(offset.y * Sensitivity);
        }
    } else {
        // The background appears at once on a press and takes half a second to fade out.
        BackgroundAlpha = std::max(0.f, BackgroundAlpha - 2 * dt);
    }
    if (GameManager::GameMode == GameMODE::Strike) {
        const float k = Mathf::Clamp01(Sharpness * dt);
        AxisX = XScale * Mathf::Lerp(AxisX, NewAxisX, k);
        AxisY = YScale * Mathf::Lerp(AxisY, NewAxisY, k);
    } else {
        AxisX = AxisY = 0;
    }
}
