#pragma once
// What a widget draws into: triangles in the widget's local space, carried to
// screen pixels by the widget's matrix and the root's scale, tinted, and
// clipped to the enclosing panels. The root records each widget's output so an
// unchanged widget is replayed next frame instead of rebuilt.
#include <vector>

#include "engine/render/Overlay2D.h"
#include "engine/ui/UIRect.h"

namespace engine {

class Widget;

class UIDrawContext {
public:
    UIDrawContext(Overlay2D& out, float scale, Vec2 screenCentre) : out_(out), scale_(scale), centre_(screenCentre) {}

    // A rectangle in local coordinates with a uv rectangle (uv y up: (0,0) is
    // the picture's bottom-left). texture null draws a flat colour.
    void Quad(const TexturePtr& texture, const UIRect& rect, const UIRect& uv, const Color& color);
    // A triangle in local coordinates.
    void Triangle(const TexturePtr& texture, const Vec2 (&pos)[3], const Vec2 (&uv)[3], const Color& color);
    // Local point to screen pixels for the current widget.
    Vec2 ToScreen(Vec2 local) const;

    float Scale() const { return scale_; }
    Vec2 ScreenCentre() const { return centre_; }

    // ---- used by the root ----
    void Begin(Widget& w, const OverlayClip& clip);
    void End();
    // Replays a widget's recorded triangles.
    void Replay(const Widget& w, const OverlayClip& clip);

private:
    void Emit(const TexturePtr& texture, const OverlayVertex& a, const OverlayVertex& b, const OverlayVertex& c);
    Overlay2D& out_;
    float scale_;
    Vec2 centre_;
    Widget* current_ = nullptr;
    OverlayClip clip_;
    Mat4 matrix_{1.f};
};

}  // namespace engine
