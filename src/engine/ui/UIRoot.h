#pragma once
// The root of an interface tree: a 1280 x 720 virtual space scaled to the
// screen keeping its aspect (the whole 1280 x 720 always fits; a wider or
// taller screen shows more units), origin at the screen centre, y up.
//
// Each frame (when bound to a render world) the root lays its widgets out
// (anchors, matrices, opacity, clipping, drawing order) and draws them into
// the world's 2D overlay, after every camera. Its Update hook dispatches the
// frame's touches (the mouse is finger 0) and the keyboard for the focused
// text field.
//
// Two marker objects, children named "TransUp" and "TransRight", sit at the
// top and right edges of the visible interface plane every frame (local y and
// x = half the visible height and width), for code that converts screen
// positions to interface positions.
#include <unordered_map>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/render/Overlay2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/Widget.h"

namespace engine {

class RenderWorld;

class UIRoot : public Behaviour {
public:
    static constexpr float kVirtualWidth = 1280.f;
    static constexpr float kVirtualHeight = 720.f;

    UIRoot() = default;
    UIRoot(const UIRoot& o);  // a copy is unbound and keeps no pointer state

    // A new root object (at the scene root) bound to a world and an input (either may be null).
    static UIRoot* Create(std::string name, RenderWorld* world, IInput* input, int drawOrder = 0);
    // Draws into world's overlay each frame (lower drawOrder first) and reads input.
    void Bind(RenderWorld* world, IInput* input, int drawOrder = 0);

    // ---- screen and interface space ----
    // The screen in pixels: the bound world's screen unless set here (tests).
    void SetScreenSize(int width, int height);
    Vec2 ScreenSize() const;
    float ScaleFactor() const;   // pixels per interface unit
    Vec2 VisibleSize() const;    // interface units on screen (at least 1280 x 720)
    UIRect VisibleRect() const;  // centred on the origin
    Vec2 ScreenToUI(Vec2 pixels) const;
    Vec2 UIToScreen(Vec2 ui) const;
    GameObject* TopMarker();
    GameObject* RightMarker();

    // ---- frame work ----
    void OnCreate() override;
    void Update() override;
    // Anchors, matrices, opacity, clips and drawing order of every active widget.
    void Layout();
    // Layout, then the widgets' triangles (unchanged widgets are replayed).
    void Draw(Overlay2D& out);
    // Widgets drawn by the last layout, in drawing order.
    const std::vector<Widget*>& DrawOrder() const { return drawOrder_; }
    // How many widgets the last Draw rebuilt (the rest were replayed).
    std::size_t RebuiltLastDraw() const { return rebuilt_; }

    // ---- pointer and focus ----
    // The top-most interactive widget under a screen point (null: none).
    Widget* HitTest(Vec2 screenPixels) const;
    // Feeds one pointer event (Update does this for the bound input's touches).
    void PointerEvent(int fingerId, TouchPhase phase, Vec2 screenPixels);
    // Feeds the mouse position for hover.
    void MouseMoved(Vec2 screenPixels);
    // True when an interactive widget lies under the screen point.
    bool IsOverUI(Vec2 screenPixels) const { return HitTest(screenPixels) != nullptr; }
    // True while the finger is held on a widget (game gestures should ignore it).
    bool IsPointerOverUI(int fingerId) const;
    Widget* Pressed(int fingerId) const;
    Widget* Hovered() const { return hovered_.Get(); }
    Widget* Focused() const { return focused_.Get(); }
    void SetFocus(Widget* w);
    // Units a press may travel before a scroll view above it takes the drag.
    float dragThreshold = 12.f;

private:
    struct Finger {
        Handle<Widget> target;
        bool cancelled = false;
        Vec2 pressUI{0, 0};
        Vec2 lastUI{0, 0};
    };
    void Visit(Transform* t, const Mat4& parentMatrix, float parentAlpha, const UIRect& parentRect, const UIRect& clip);
    void ApplyAnchors(Widget& w, const UIRect& parentRect, const Mat4& parentMatrix) const;
    void EnsureMarkers();
    UIPointer MakePointer(int fingerId, Vec2 screen, Vec2 lastUI) const;

    RenderWorld* world_ = nullptr;
    IInput* input_ = nullptr;
    int screenW_ = 0, screenH_ = 0;
    std::vector<Widget*> drawOrder_;
    std::size_t rebuilt_ = 0;
    std::unordered_map<int, Finger> fingers_;
    Handle<Widget> hovered_;
    Handle<Widget> focused_;
    Handle<GameObject> top_, right_;
    bool hasMouse_ = false;
    Vec2 lastMouse_{-1.f, -1.f};
};

}  // namespace engine
