/*
 * Turns an atlas name, a sprite name and a look into textured quads or triangles. DrawSprite looks
 * the sprite up, draws a marker if it is missing, and otherwise takes one of three routes: up to
 * nine pieces for a bordered sliced sprite, a fan of triangles for a partial radial fill, or one
 * quad, cut short for a partial bar. The widget stores its look through the setters, and Fill
 * hands it to DrawSprite, which other widgets can call directly.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Atlas.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979f;

Vec2 Lerp2(const UIRect& r, Vec2 t) { return {r.xMin + r.Width() * t.x, r.yMin + r.Height() * t.y}; }

void DrawSliced(UIDrawContext& dc, const TexturePtr& tex, const Atlas& atlas, const SpriteInfo& s, const UIRect& r,
                const Color& c) {
    float l = float(s.borderLeft), b = float(s.borderBottom), rr = float(s.borderRight), t = float(s.borderTop);
    // Borders shrink together when the widget is smaller than them.
    float kx = l + rr > r.Width() && l + rr > 0 ? r.Width() / (l + rr) : 1.f;
    // Borders of 20 and 20 on a side of 30 give 0.75, so each is drawn 15 long and the middle
    // piece has no length.
    float ky = b + t > r.Height() && b + t > 0 ? r.Height() / (b + t) : 1.f;
    float xs[4] = {r.xMin, r.xMin + l * kx, r.xMax - rr * kx, r.xMax};
    float ys[4] = {r.yMin, r.yMin + b * ky, r.yMax - t * ky, r.yMax};
    UIRect uv = atlas.UV(s.x, s.y, s.w, s.h);
    // Texture coordinates per sprite pixel. The uv borders stay unscaled, so a shrunken border
    // shows its whole picture squeezed rather than cropped.
    float uw = uv.Width() / float(s.w), vh = uv.Height() / float(s.h);
    float us[4] = {uv.xMin, uv.xMin + l * uw, uv.xMax - rr * uw, uv.xMax};
    float vs[4] = {uv.yMin, uv.yMin + b * vh, uv.yMax - t * vh, uv.yMax};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Skips pieces with no area, such as the middle when the borders fill the rectangle,
            // or a side without a border.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            dc.Quad(tex, {xs[i], ys[j], xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, c);
        }
}

void DrawRadial(UIDrawContext& dc, const TexturePtr& tex, const UIRect& r, const UIRect& uv, const Color& c,
                float amount, bool counter) {
    Vec2 centre = r.Center();
    float hw = r.Width() * 0.5f, hh = r.Height() * 0.5f;
    if (hw <= 0 || hh <= 0) return;
    // Angles from the top, clockwise; a point on the rectangle's edge for each.
    auto edge = [&](float a) {
        Vec2 d(std::sin(a), std::cos(a));
        if (counter) d.x = -d.x;
        // The ray is stretched until it meets the nearer side. A direction almost parallel to a
        // side gets a huge distance instead of a division by nearly zero, so the other side wins.
        float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
        float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
        return centre + d * std::min(tx, ty);
    };
    float end = amount * 2.f * kPi;
    // The angle of the first corner; the other three follow by symmetry. Corners inside the sweep
    // become points of the fan, since a straight line between two sides would cut them off. A
    // square at amount 0.5 has its first corner at 45 degrees and its end at 180, so the points
    // are top, two corners and bottom, giving three triangles.
    float corner = std::atan2(hw, hh);
    std::vector<Vec2> pts{edge(0.f)};
    for (float a : {corner, kPi - corner, kPi + corner, 2.f * kPi - corner})
        if (a < end) pts.push_back(edge(a));
    pts.push_back(edge(end));
    auto uvOf = [&](Vec2 p) { return Lerp2(uv, {(p.x - r.xMin) / r.Width(), (p.y - r.yMin) / r.Height()}); };
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec2 pos[3] = {centre, pts[i], pts[i + 1]};
        const Vec2 uvs[3] = {uvOf(centre), uvOf(pts[i]), uvOf(pts[i + 1])};
        dc.Triangle(tex, pos, uvs, c);
    }
}
}  // namespace

void DrawSprite(UIDrawContext& dc, const std::string& atlasName, const std::string& sprite, const UIRect& rect,
                const Color& color, const SpriteLook& look) {
    if (sprite.empty() || rect.Empty()) return;
    Atlas* atlas = Atlases::Get(atlasName);
    const SpriteInfo* s = atlas->Find(sprite);
    if (!s || !atlas->texture) {
        Atlases::ReportMissing(atlas->name, sprite);
        // Magenta, square, centred: plainly a gap in the art.
        float side = std::min(rect.Width(), rect.Height());
        Vec2 c = rect.Center();
        dc.Quad(nullptr, {c.x - side / 2, c.y - side / 2, c.x + side / 2, c.y + side / 2}, {0, 0, 1, 1},
                Color(1.f, 0.f, 1.f, color.a));
        return;
    }
    const TexturePtr& tex = atlas->texture;
    UIRect uv = atlas->UV(s->x, s->y, s->w, s->h);
    if (look.type == SpriteType::Sliced && s->HasBorder()) {
        DrawSliced(dc, tex, *atlas, *s, rect, color);
        return;
    }
    // The amount matters only for the Filled type; a sliced sprite without borders also goes on as
    // a full quad.
    float a = look.type == SpriteType::Filled ? std::clamp(look.fillAmount, 0.f, 1.f) : 1.f;
    if (a <= 0.f) return;
    if (a >= 1.f) {
        dc.Quad(tex, rect, uv, color);
        return;
    }
    if (look.fill == FillMethod::Radial360) {
        DrawRadial(dc, tex, rect, uv, color, a, look.invertFill);
        return;
    }
    // Rectangle and uv are cut by the same fraction, so the picture is uncovered rather than
    // squashed. With x from 0 to 100 and amount 0.25, the strip is 0 to 25, or 75 to 100 when
    // inverted.
    UIRect r = rect, u = uv;
    if (look.fill == FillMethod::Horizontal) {
        if (look.invertFill) {
            r.xMin = rect.xMax - rect.Width() * a;
            u.xMin = uv.xMax - uv.Width() * a;
        } else {
            r.xMax = rect.xMin + rect.Width() * a;
            u.xMax = uv.xMin + uv.Width() * a;
        }
    } else if (look.invertFill) {
        r.yMin = rect.yMax - rect.Height() * a;
        u.yMin = uv.yMax - uv.Height() * a;
    } else {
        r.yMax = rect.yMin + rect.Height() * a;
        u.yMax = uv.yMin + uv.Height() * a;
    }
    dc.Quad(tex, r, u, color);
}

void Sprite::SetAtlas(std::string atlas) {
    if (atlas == atlas_) return;
    atlas_ = std::move(atlas);
    MarkChanged();
}

void Sprite::SetSpriteName(std::string sprite) {
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    MarkChanged();
}

void Sprite::SetType(SpriteType t) {
    if (t == look_.type) return;
    look_.type = t;
    MarkChanged();
}

void Sprite::SetFillMethod(FillMethod m) {
    if (m == look_.fill) return;
    look_.fill = m;
    MarkChanged();
}

void Sprite::SetFillAmount(float amount) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount == look_.fillAmount) return;
    look_.fillAmount = amount;
    MarkChanged();
}

void Sprite::SetInvertFill(bool on) {
    if (on == look_.invertFill) return;
    look_.invertFill = on;
    MarkChanged();
}

void Sprite::MakePixelPerfect() {
    if (const SpriteInfo* s = Atlases::Get(atlas_)->Find(sprite_)) size = Vec2(float(s->w), float(s->h));
}

void Sprite::Fill(UIDrawContext& dc) { DrawSprite(dc, atlas_, sprite_, LocalRect(), FinalColor(), look_); }

}  // namespace engine
