/*
 * Lays out a string and draws it as glyph quads, with an optional outline underneath. Setters that
 * affect line breaks or advances mark the layout dirty, while the others only mark the widget
 * changed. Layout, which both TextSize and Fill go through, first fetches the font at the size
 * needed on screen and recomputes only when something is dirty. Font metrics are in baked pixels
 * and are scaled back to interface units before use.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/ui/UIDrawContext.h"
#include "engine/ui/UIRoot.h"

namespace engine {

void Label::Invalidate() {
    dirty_ = true;
    MarkChanged();
}

void Label::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Invalidate();
}

void Label::SetFont(std::string name) {
    if (name == font_) return;
    font_ = std::move(name);
    // The cached pointer belongs to the old name; GetFontObject fetches the new one when it is
    // next needed.
    fontObj_ = nullptr;
    Invalidate();
}

void Label::SetFontSize(int size) {
    // Clamped before the comparison, so asking for 2 on a label already at 4 changes nothing.
    size = std::clamp(size, 4, 256);
    if (size == fontSize_) return;
    fontSize_ = size;
    fontObj_ = nullptr;
    Invalidate();
}

void Label::SetAlignment(TextAlign a) {
    if (a == align_) return;
    align_ = a;
    // Alignment is applied to each line in Fill, so the layout remains valid.
    MarkChanged();
}

void Label::SetMaxWidth(float width) {
    width = std::max(width, 0.f);
    if (width == maxWidth_) return;
    maxWidth_ = width;
    Invalidate();
}

void Label::SetLineSpacing(float extra) {
    if (extra == lineSpacing_) return;
    lineSpacing_ = extra;
    Invalidate();
}

void Label::SetWrapping(WrapDirection w) {
    if (w == wrap_) return;
    wrap_ = w;
    Invalidate();
}

void Label::SetOutlineColor(Color c) {
    if (c == outline_) return;
    outline_ = c;
    MarkChanged();
}

void Label::SetOutlineWidth(float w) {
    if (w == outlineWidth_) return;
    outlineWidth_ = w;
    MarkChanged();
}

// Size 24 at a root scale of 1.5 bakes at 36 pixels. The limits match those in GetFont, so the
// font returned has exactly this size.
int Label::BakeSize() const {
    float scale = Root() ? Root()->ScaleFactor() : 1.f;
    return std::clamp(int(std::lround(float(fontSize_) * scale)), 4, 256);
}

Font* Label::GetFontObject() {
    int bake = BakeSize();
    if (bake != bakedSize_) {
        bakedSize_ = bake;
        fontObj_ = nullptr;
        // Advances are rounded differently at each pixel size, so line widths and breaks may
        // change with the bake size.
        dirty_ = true;
    }
    if (!fontObj_) fontObj_ = FontLibrary::Get().GetFont(font_, bakedSize_);
    return fontObj_;
}

const TextLayoutResult& Label::Layout() {
    Font* font = GetFontObject();  // a changed screen scale re-bakes and re-lays out
    if (!dirty_) return layout_;
    dirty_ = false;
    ++layoutCount_;
    // Converts baked pixels to interface units: size 24 baked at 36 gives 2/3, so an advance of 18
    // pixels counts as 12 units.
    float k = font && font->pixelSize > 0 ? float(fontSize_) / float(font->pixelSize) : 1.f;
    layout_ = LayoutText(text_, maxWidth_, wrap_, [&](char32_t cp) {
        if (!font || !font->Primary()) return 0.f;
        FontFace* face = font->FaceFor(cp);
        // FaceFor falls back to the first face, so the character has to be checked again here.
        // Spaces and control characters are not reported, and others only once per label.
        if (!face->HasChar(cp) && cp > U' ' &&
            std::find(warnedMissing_.begin(), warnedMissing_.end(), std::uint32_t(cp)) == warnedMissing_.end()) {
            warnedMissing_.push_back(std::uint32_t(cp));
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
            Log::Warning("Label \"" + name() + "\": no face of font \"" + font_ + "\" has " + buf);
        }
        return face->GlyphFor(cp).advance * k;
    }, [&](char32_t a, char32_t b) {
        // Only pairs drawn by the same face kern.
        FontFace* fa = font ? font->FaceFor(a) : nullptr;
        return fa && fa == font->FaceFor(b) ? fa->Kerning(a, b) * k : 0.f;
    });
    return layout_;
}

Vec2 Label::TextSize() {
    const TextLayoutResult& l = Layout();
    Font* font = GetFontObject();
    float k = font && font->pixelSize > 0 ? float(fontSize_) / float(font->pixelSize) : 1.f;
    float lineH = font && font->Primary() ? font->Primary()->LineHeight() * k : float(fontSize_) * 1.2f;
    // Empty text still takes up one line. Three lines of 30 units with 2 extra between them make
    // 94.
    float n = float(std::max<std::size_t>(l.lines.size(), 1));
    return {l.width, n * lineH + (n - 1.f) * lineSpacing_};
}

void Label::PrepareLayout() {
    if (!autoSize) return;
    Vec2 s = TextSize();
    // An axis with both edges anchored keeps its size. Otherwise the size is rounded up, so the
    // box is never smaller than the text.
    if (!(anchorLeft.enabled && anchorRight.enabled)) size.x = maxWidth_ > 0 ? maxWidth_ : std::ceil(s.x);
    if (!(anchorBottom.enabled && anchorTop.enabled)) size.y = std::ceil(s.y);
}

// Changes when a glyph atlas grows, the moment at which uvs computed by an earlier Fill stop
// matching.
std::uint64_t Label::GeometryStamp() const { return fontObj_ ? fontObj_->Generation() : 0; }

void Label::Fill(UIDrawContext& dc) {
    const TextLayoutResult& l = Layout();
    Font* font = GetFontObject();
    if (!font || !font->Primary()) return;
    FontFace* primary = font->Primary();
    float k = float(fontSize_) / float(font->pixelSize);
    float lineH = primary->LineHeight() * k;
    UIRect rect = LocalRect();
    Color main = FinalColor();
    // Multiplied by the label's alpha, so the outline fades together with the text.
    Color outline(outline_.r, outline_.g, outline_.b, outline_.a * FinalAlpha());
    bool withOutline = outline.a > 0.f && outlineWidth_ > 0.f;
    // Every glyph quad of the label, drawn once per outline offset and then in the main colour.
    struct Quad {
        FontFace* face;
        UIRect rect, uv;
    };
    // Collected first so that all outline copies can be drawn before any main glyph; otherwise a
    // glyph's outline would cover the letter before it.
    std::vector<Quad> quads;
    float top = rect.yMax;
    if (centreVertically) {
        // The block from the first line's ascender to the last line's descender is centred, so a
        // single line looks centred whatever the font's line gap.
        float lines = float(std::max<std::size_t>(l.lines.size(), 1));
        float block = (lines - 1.f) * (lineH + lineSpacing_) + (primary->Ascender() - primary->Descender()) * k;
        // In a box from 0 to 40 with a block of 24, top is 32, which leaves 8 units above and
        // below.
        top = rect.yMin + (rect.Height() + block) * 0.5f;
    }
    float baseline = top - primary->Ascender() * k;
    // Unrotated text starts each line on a whole pixel, so glyphs stay sharp.
    const Mat4& m = RootMatrix();
    // The off-diagonal terms must be near zero and both scales positive, so rotated, skewed or
    // mirrored text is left unsnapped.
    bool axisAligned = std::abs(m[0][1]) < 1e-5f && std::abs(m[1][0]) < 1e-5f && m[0][0] > 0 && m[1][1] > 0;
    auto snap = [&](float& x, float& y) {
        if (!axisAligned) return;
        Vec2 s = dc.ToScreen({x, y});
        // The rounding distance is in screen pixels and is divided by the full scale to get local
        // units: at scale 2, moving 10.6 to 11 adds 0.2.
        x += (std::round(s.x) - s.x) / (m[0][0] * dc.Scale());
        y += (std::round(s.y) - s.y) / (m[1][1] * dc.Scale());
    };
    for (const TextLine& line : l.lines) {
        float x = align_ == TextAlign::Left    ? rect.xMin
                  : align_ == TextAlign::Right ? rect.xMax - line.width
                                               : rect.xMin + (rect.Width() - line.width) * 0.5f;
        // A copy is snapped, so the rounding of one line doesn't add up over the lines below.
        float lineBase = baseline;
        snap(x, lineBase);
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            char32_t cp = l.chars[i];
            FontFace* face = font->FaceFor(cp);
            const Glyph& g = face->GlyphFor(cp);
            if (g.rendered) {
                const TexturePtr& atlas = face->Atlas();
                float W = float(atlas->width), H = float(atlas->height);
                UIRect r{x + g.bearingX * k, lineBase + (g.bearingY - g.h) * k, x + (g.bearingX + g.w) * k,
                         lineBase + g.bearingY * k};
                // Atlas rows count from the top and v from the bottom. In an atlas 192 high, a
                // glyph at y 48 with height 24 gets v from 0.625 to 0.75.
                UIRect uv{g.x / W, 1.f - (g.y + g.h) / H, (g.x + g.w) / W, 1.f - g.y / H};
                quads.push_back({face, r, uv});
            }
            // Also done for glyphs with nothing to draw, so spaces keep their width.
            x += l.advances[i];
        }
        // y points up, so the next line lies at a smaller value.
        baseline -= lineH + lineSpacing_;
    }
    if (withOutline) {
        float o = outlineWidth_;
        // Shifted copies on four sides and four corners form the outline, so an outlined glyph
        // costs nine quads instead of one.
        const Vec2 offsets[8] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}, {-o, -o}, {o, -o}, {-o, o}, {o, o}};
        for (const Vec2& d : offsets)
            for (const Quad& q : quads)
                dc.Quad(q.face->Atlas(), {q.rect.xMin + d.x, q.rect.yMin + d.y, q.rect.xMax + d.x, q.rect.yMax + d.y},
                        q.uv, outline);
    }
    for (const Quad& q : quads) dc.Quad(q.face->Atlas(), q.rect, q.uv, main);
}

}  // namespace engine
