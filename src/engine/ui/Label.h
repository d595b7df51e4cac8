#pragma once
// A text label. The text is drawn as given (display order; Arabic
// presentation forms as they are), U+FEFF dropped. Font by game name
// (data/ui/fonts.json) and size in interface units; left, centre or right
// alignment of each line inside the label's width; an optional outline colour;
// line feeds, and wrapping at maxWidth. The layout is cached and recomputed
// only when text, font, size, width or wrapping change.
//
// Size: the label's height follows its text; its width is maxWidth when set,
// else the widest line (unless both horizontal edges are anchored).
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Widget.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Label : public Widget {
public:
    Label() = default;
    Label(const Label&) = default;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    const std::string& FontName() const { return font_; }
    void SetFont(std::string name);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign a);
    float MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(float width);  // 0 = no wrapping
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float extraUnits);
    WrapDirection Wrapping() const { return wrap_; }
    void SetWrapping(WrapDirection w);
    // An outline of outlineWidth units in this colour (alpha 0: none).
    Color OutlineColor() const { return outline_; }
    void SetOutlineColor(Color c);
    float OutlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(float w);

    // Off: the size is left as set (text fields, fixed boxes).
    bool autoSize = true;
    // On: the lines sit in the middle of the box's height (a text field taller
    // than its text); off: the first line starts at the top.
    bool centreVertically = false;

    // The laid-out text (lays out when needed).
    const TextLayoutResult& Layout();
    Vec2 TextSize();
    std::size_t LineCount() { return Layout().lines.size(); }
    // How often the layout was computed (tests of the cache).
    std::size_t LayoutCount() const { return layoutCount_; }
    Font* GetFontObject();

    void Fill(UIDrawContext& dc) override;
    std::uint64_t GeometryStamp() const override;
    void PrepareLayout() override;

private:
    void Invalidate();
    std::string text_;
    std::string font_ = "Main";
    int fontSize_ = 24;
    TextAlign align_ = TextAlign::Left;
    float maxWidth_ = 0.f;
    float lineSpacing_ = 0.f;
    WrapDirection wrap_ = WrapDirection::Auto;
    Color outline_{0, 0, 0, 0};
    float outlineWidth_ = 1.f;

    // Glyphs are baked at the size they cover on screen (font size x the root's
    // scale), so text stays sharp on large screens.
    int BakeSize() const;
    int bakedSize_ = 0;
    bool dirty_ = true;
    std::size_t layoutCount_ = 0;
    TextLayoutResult layout_;
    Font* fontObj_ = nullptr;
    std::vector<std::uint32_t> warnedMissing_;
};

}  // namespace engine
