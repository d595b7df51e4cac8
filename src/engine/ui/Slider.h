#pragma once
// A horizontal slider: value in [0, 1], optionally snapped to `steps` positions
// (steps >= 2), set by pressing or dragging along it. Drawn as a background
// sprite, a fill sprite up to the value and a thumb sprite at the value. On a
// right-to-left screen the value grows toward the left (SetFromRight).
#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class Slider : public Widget {
public:
    Slider() { interactive = true; }
    Slider(const Slider&) = default;

    std::string atlas = "ui";
    std::string backgroundSprite, fillSprite, thumbSprite;
    Vec2 thumbSize{32.f, 32.f};
    int steps = 0;
    std::function<void(float)> onChange;

    float Value() const { return value_; }
    // Clamped and snapped; onChange runs when the value changes.
    void SetValue(float v);
    bool FromRight() const { return fromRight_; }
    void SetFromRight(bool fromRight);

    bool CapturesDrag() const override { return true; }
    void PointerDown(const UIPointer& p) override;
    void PointerDrag(const UIPointer& p) override;
    void Fill(UIDrawContext& dc) override;

private:
    void SetFromPointer(const UIPointer& p);
    float value_ = 0.f;
    bool fromRight_ = false;
};

// A bar filled to its value in [0, 1], left to right or (for a right-to-left screen) right to left.
class ProgressBar : public Widget {
public:
    ProgressBar() = default;
    ProgressBar(const ProgressBar&) = default;

    std::string atlas = "ui";
    std::string backgroundSprite, foregroundSprite;
    float Value() const { return value_; }
    void SetValue(float v);
    bool FromRight() const { return fromRight_; }
    void SetFromRight(bool fromRight);
    void Fill(UIDrawContext& dc) override;

private:
    float value_ = 0.f;
    bool fromRight_ = false;
};

}  // namespace engine
