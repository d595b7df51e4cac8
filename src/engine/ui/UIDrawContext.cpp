/*
 * Turns a widget's local shapes into screen triangles for the overlay and records them on the
 * widget. Begin empties that record and sets the clip and matrix, drawing calls add to both
 * outputs through Emit, and End marks the record valid. Replay sends the record out again without
 * running the widget's drawing code.
 */
#include "engine/ui/UIDrawContext.h"

#include "engine/ui/Widget.h"

namespace engine {

Vec2 UIDrawContext::ToScreen(Vec2 local) const {
    Vec4 r = matrix_ * Vec4(local.x, local.y, 0.f, 1.f);
    return centre_ + Vec2(r.x, r.y) * scale_;
}

void UIDrawContext::Begin(Widget& w, const OverlayClip& clip) {
    current_ = &w;
    clip_ = clip;
    matrix_ = w.RootMatrix();
    w.cacheVerts_.clear();
    w.cacheRuns_.clear();
}

void UIDrawContext::End() {
    if (current_) current_->cacheValid_ = true;
    current_ = nullptr;
}

void UIDrawContext::Emit(const TexturePtr& texture, const OverlayVertex& a, const OverlayVertex& b,
                         const OverlayVertex& c) {
    out_.AddTriangle(texture, clip_, a, b, c);
    if (!current_) return;
    auto& runs = current_->cacheRuns_;
    auto& verts = current_->cacheVerts_;
    // A run covers neighbouring triangles with one texture. Textures A, B, A give three runs, not
    // two, because merging would change the drawing order.
    if (runs.empty() || runs.back().texture != texture)
        runs.push_back({texture, static_cast<std::uint32_t>(verts.size()), 0});
    verts.push_back(a);
    verts.push_back(b);
    verts.push_back(c);
    runs.back().count += 3;
}

void UIDrawContext::Quad(const TexturePtr& texture, const UIRect& r, const UIRect& uv, const Color& color) {
    if (color.a <= 0.f) return;
    OverlayVertex v[4] = {
        {ToScreen({r.xMin, r.yMin}), {uv.xMin, uv.yMin}, color},
        {ToScreen({r.xMin, r.yMax}), {uv.xMin, uv.yMax}, color},
        {ToScreen({r.xMax, r.yMax}), {uv.xMax, uv.yMax}, color},
        {ToScreen({r.xMax, r.yMin}), {uv.xMax, uv.yMin}, color},
    };
    Emit(texture, v[0], v[1], v[2]);
    Emit(texture, v[0], v[2], v[3]);
}

void UIDrawContext::Triangle(const TexturePtr& texture, const Vec2 (&pos)[3], const Vec2 (&uv)[3], const Color& color) {
    if (color.a <= 0.f) return;
    Emit(texture, {ToScreen(pos[0]), uv[0], color}, {ToScreen(pos[1]), uv[1], color}, {ToScreen(pos[2]), uv[2], color});
}

// The recorded vertices are already in screen space, so a change of matrix, centre or scale needs
// a new Begin and End pass; the clip is not recorded and comes from the caller.
void UIDrawContext::Replay(const Widget& w, const OverlayClip& clip) {
    for (const Widget::CachedRun& run : w.cacheRuns_)
        for (std::uint32_t i = run.first; i + 2 < run.first + run.count + 0u; i += 3)
            out_.AddTriangle(run.texture, clip, w.cacheVerts_[i], w.cacheVerts_[i + 1], w.cacheVerts_[i + 2]);
}

}  // namespace engine
