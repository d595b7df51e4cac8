/*
 * Keeps a value in [0, 1] and draws it as a bar. Presses and drags pass through SetFromPointer,
 * which turns the pointer's x into a fraction of the width and gives it to SetValue, so pointer
 * and code share one path for clamping and snapping. Fill places the thumb from the same value and
 * direction. The progress bar shares the bar drawing but has no steps or callback.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Sprite.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {
namespace {
// The track and its filled part, the look sliders and progress bars share.
void DrawBar(UIDrawContext& dc, const std::string& atlas, const std::string& back, const std::string& front,
             const UIRect& r, const Color& c, float value, bool fromRight = false) {
    DrawSprite(dc, atlas, back, r, c, {});
    SpriteLook fill;
    fill.type = SpriteType::Filled;
    fill.fillAmount = value;
    fill.invertFill = fromRight;
    DrawSprite(dc, atlas, front, r, c, fill);
}
}  // namespace

void Slider::SetValue(float v) {
    // NaN would pass through the clamp and never equal the stored value, so it is replaced before
    // both.
    if (!std::isfinite(v)) v = 0.f;
    v = std::clamp(v, 0.f, 1.f);
    // With 5 steps there are 4 intervals: 0.6 becomes 2.4, rounds to 2 and is stored as 0.5.
    // Snapping before the comparison keeps a drag within one step from calling onChange again.
    if (steps >= 2) v = std::round(v * float(steps - 1)) / float(steps - 1);
    if (v == value_) return;
    value_ = v;
    MarkChanged();
    if (onChange) onChange(value_);
}

void Slider::SetFromRight(bool fromRight) {
    if (fromRight == fromRight_) return;
    fromRight_ = fromRight;
    MarkChanged();
}

void Slider::SetFromPointer(const UIPointer& p) {
    UIRect r = LocalRect();
    if (r.Width() <= 0) return;
    const float x = RootToLocal(p.ui).x;
    SetValue(fromRight_ ? (r.xMax - x) / r.Width() : (x - r.xMin) / r.Width());
}

void Slider::PointerDown(const UIPointer& p) {
    SetFromPointer(p);
    Widget::PointerDown(p);
}

void Slider::PointerDrag(const UIPointer& p) {
    SetFromPointer(p);
    Widget::PointerDrag(p);
}

void Slider::Fill(UIDrawContext& dc) {
    UIRect r = LocalRect();
    Color c = FinalColor();
    DrawBar(dc, atlas, backgroundSprite, fillSprite, r, c, value_, fromRight_);
    float x = fromRight_ ? r.xMax - r.Width() * value_ : r.xMin + r.Width() * value_, y = r.Center().y;
    DrawSprite(dc, atlas, thumbSprite,
               {x - thumbSize.x / 2, y - thumbSize.y / 2, x + thumbSize.x / 2, y + thumbSize.y / 2}, c, {});
}

void ProgressBar::SetValue(float v) {
    if (!std::isfinite(v)) v = 0.f;
    v = std::clamp(v, 0.f, 1.f);
    if (v == value_) return;
    value_ = v;
    MarkChanged();
}

void ProgressBar::SetFromRight(bool fromRight) {
    if (fromRight == fromRight_) return;
    fromRight_ = fromRight;
    MarkChanged();
}

void ProgressBar::Fill(UIDrawContext& dc) {
    DrawBar(dc, atlas, backgroundSprite, foregroundSprite, LocalRect(), FinalColor(), value_, fromRight_);
}

}  // namespace engine
