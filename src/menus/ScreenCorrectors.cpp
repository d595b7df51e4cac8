/*
 * Fits interface elements to the screen's shape: one function works out a tablet scale that
 * TabletCorrector applies, and NotchCorrector eases its widget sideways each frame from the shared
 * insets and phone side.
 */
#include "menus/ScreenCorrectors.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widget.h"

float NotchCorrector::SafeLeft = 0;
float NotchCorrector::SafeRight = 0;
int NotchCorrector::PhoneSide = 1;

float TabletScaleCorrection(float aspect, float maxTabletScaleCorrection) {
    if (aspect >= 1.65f) return 1;
    // With a maximum of 1.2, an aspect of 0.665 gives 1.1, and 1.33 up to just below 1.65 gives
    // the full 1.2.
    return std::clamp(aspect / 1.33f, 0.f, 1.f) * (maxTabletScaleCorrection - 1) + 1;
}

void TabletCorrector::Correct(float factor) {
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) w->SetScale(factor);
}

void NotchCorrector::OnCreate() {
    // Kept as the rest position, so that Update's shifts do not add up.
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) initialX_ = w->Position().x;
}

void NotchCorrector::Update() {
    auto* w = gameObject()->GetComponent<engine::Widget>();
    if (!w) return;
    if (PhoneSide != side_) {
        side_ = PhoneSide;
        offset_ = 0;
    }
    const float screenW = w->Root() ? w->Root()->ScreenSize().x : engine::UIRoot::kVirtualWidth;
    // The inset on the notch's side: the right one when the phone is turned the other way.
    const float inset = side_ == 1 ? SafeLeft : SafeRight;
    const float target = screenW > 0 ? inset / screenW * engine::UIRoot::kVirtualWidth : 0;
    // A 0.02 s frame covers a tenth of the gap; the clamp prevents overshoot on frames longer than
    // 0.2 s.
    offset_ += (target - offset_) * std::clamp(engine::Time::UnscaledDelta() * 5.f, 0.f, 1.f);
    // The factor is 1 or -1 when both sides agree and 0 when they differ, so only elements on the
    // notch's side move.
    w->SetPosition({initialX_ + offset_ * float(orientation + side_) * 0.5f, w->Position().y});
}
