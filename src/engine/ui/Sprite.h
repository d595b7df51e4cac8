#pragma once
// A sprite from an atlas, by name: simple (stretched to the widget), sliced
// (the sprite's borders kept, the middle stretched) or filled (horizontal,
// vertical or radial over 360 degrees from the top, clockwise; for bars and
// timers). A sprite missing from its atlas draws as a magenta square and is
// logged once; an empty sprite name draws nothing.
#include <string>

#include "engine/ui/Widget.h"

namespace engine {

enum class SpriteType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

struct SpriteLook {
    SpriteType type = SpriteType::Simple;
    FillMethod fill = FillMethod::Horizontal;
    float fillAmount = 1.f;
    bool invertFill = false;  // right to left, top to bottom, counter-clockwise
};

// Draws one atlas sprite into rect (local coordinates of the widget being drawn).
void DrawSprite(UIDrawContext& dc, const std::string& atlas, const std::string& sprite, const UIRect& rect,
                const Color& color, const SpriteLook& look);

class Sprite : public Widget {
public:
    Sprite() = default;
    Sprite(const Sprite&) = default;

    const std::string& AtlasName() const { return atlas_; }
    void SetAtlas(std::string atlas);
    const std::string& SpriteName() const { return sprite_; }
    void SetSpriteName(std::string sprite);
    SpriteType Type() const { return look_.type; }
    void SetType(SpriteType t);
    FillMethod GetFillMethod() const { return look_.fill; }
    void SetFillMethod(FillMethod m);
    float FillAmount() const { return look_.fillAmount; }
    void SetFillAmount(float amount);  // clamped to [0, 1]
    bool InvertFill() const { return look_.invertFill; }
    void SetInvertFill(bool on);
    // Width in interface units (the widget's size.x).
    float Width() const { return size.x; }
    void SetWidth(float w) { size.x = w; }
    // Sets the size to the sprite's pixel size.
    void MakePixelPerfect();

    void Fill(UIDrawContext& dc) override;

private:
    std::string atlas_ = "ui";
    std::string sprite_;
    SpriteLook look_;
};

}  // namespace engine
