#pragma once
// Base of every interface element: a component on a game object below a UIRoot.
// The object's transform holds the pose (local x/y position in interface units
// relative to the parent, z rotation, scale); the widget adds size, pivot,
// colour, opacity, drawing depth, anchors and pointer events.
//
// Interface space: 1280 x 720 virtual units scaled to the screen (see UIRoot),
// origin at the screen centre, y up. A widget's rectangle, in its own local
// space, runs from -pivot * size to (1 - pivot) * size.
//
// Opacity multiplies down the tree: a widget's drawn alpha is its own `alpha`
// times its colour's alpha times the opacity of every widget above it.
// Drawing order is hierarchical: a parent before its children; siblings by
// `depth` (then by their order among the parent's children). The pointer goes
// to the top-most (last drawn) interactive widget under it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/render/Overlay2D.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIRect.h"

namespace engine {

class UIRoot;
class UIDrawContext;
class IInput;

// One side of an edge anchor: that edge of the widget is placed at
// target edge-min + relative * target size + offset, re-applied every frame.
// Left edge 20 units inside the target: {true, 0, 20}; right edge 20 inside:
// {true, 1, -20}. With both sides of an axis on, they set the size too.
struct EdgeAnchor {
    bool enabled = false;
    float relative = 0.f;
    float offset = 0.f;
};

enum class AnchorTarget { Parent, Screen };

// One pointer (a finger, or the mouse as finger 0) as a widget sees it.
struct UIPointer {
    int fingerId = 0;
    Vec2 screen{0, 0};  // pixels, origin bottom-left
    Vec2 ui{0, 0};      // interface units (root space)
    Vec2 delta{0, 0};   // movement since the last frame, interface units
};

class Widget : public Component {
public:
    Widget() = default;
    Widget(const Widget&) = default;

    // A new object named `name` under parent (null: scene root) carrying T.
    template <class T>
    static T* Create(std::string name, Transform* parent) {
        GameObject* go = GameObject::Create(std::move(name));
        if (parent) go->transform()->SetParent(parent, false);
        return go->AddComponent<T>();
    }

    // ---- pose (kept in the transform) ----
    Vec2 Position() const;
    void SetPosition(Vec2 p);
    float ZRotation() const;  // degrees
    void SetZRotation(float degrees);
    Vec2 Scale() const;
    void SetScale(Vec2 s);
    void SetScale(float s) { SetScale(Vec2(s, s)); }
    bool IsActive() const;
    void SetActive(bool on);

    // ---- look ----
    Vec2 size{100.f, 100.f};
    Vec2 pivot{0.5f, 0.5f};
    Color color{1, 1, 1, 1};
    float alpha = 1.f;
    int depth = 0;

    // ---- anchors ----
    AnchorTarget anchorTarget = AnchorTarget::Parent;
    EdgeAnchor anchorLeft, anchorRight, anchorBottom, anchorTop;
    // A fractional anchor puts the pivot at target min + fraction * target size
    // (+ fractionalOffset); edge anchors of an axis win over it.
    bool useFractionalAnchor = false;
    Vec2 fractionalAnchor{0.5f, 0.5f};
    Vec2 fractionalOffset{0.f, 0.f};
    void SetFractionalAnchor(Vec2 fraction) {
        useFractionalAnchor = true;
        fractionalAnchor = fraction;
    }
    void ClearAnchors();

    // ---- pointer events ----
    // Only interactive widgets are hit; setting a handler through OnClick/OnPress
    // makes the widget interactive.
    bool interactive = false;
    std::function<void()> onClick;
    std::function<void(bool pressed)> onPress;  // true on press, false on release or cancel
    std::function<void(bool over)> onHover;
    std::function<void(Vec2 deltaUI)> onDrag;
    void OnClick(std::function<void()> fn) {
        onClick = std::move(fn);
        interactive = true;
    }
    void OnPress(std::function<void(bool)> fn) {
        onPress = std::move(fn);
        interactive = true;
    }
    // Called by the root's dispatch; subclasses extend them.
    virtual void PointerDown(const UIPointer& p);
    virtual void PointerUp(const UIPointer& p);  // released while still pressed (not cancelled)
    virtual void PointerDrag(const UIPointer& p);
    virtual void PointerCancel();                // dragged out, or taken by a scroll view
    virtual void Click();
    virtual void Hover(bool over);
    // Widgets that keep the pointer while it is dragged anywhere (sliders, scroll views).
    virtual bool CapturesDrag() const { return false; }
    // Text fields take the keyboard focus when pressed.
    virtual bool TakesFocus() const { return false; }
    virtual void FocusChanged(bool /*focused*/) {}
    // Keys and typed text of the frame, for the focused widget only.
    virtual void KeyboardInput(const IInput& /*input*/) {}
    // Called by the root before anchors are applied (labels size themselves here).
    virtual void PrepareLayout() {}
    // Panels that clip their children to their rectangle.
    virtual bool ClipsChildren() const { return false; }

    // ---- state the root computes each frame ----
    // The widget's rectangle in its own local space.
    UIRect LocalRect() const;
    // Local space to root (interface) space, from the last layout.
    const Mat4& RootMatrix() const { return rootMatrix_; }
    float FinalAlpha() const { return finalAlpha_; }
    Color FinalColor() const { return Color(color.r, color.g, color.b, color.a * finalAlpha_); }
    UIRoot* Root() const { return root_; }
    // A point in root space inside the widget's rectangle (and its clip)?
    bool ContainsRootPoint(Vec2 p) const;
    Vec2 RootToLocal(Vec2 p) const;

    // Draws the widget's own look into the context, in LocalRect coordinates.
    virtual void Fill(UIDrawContext& /*dc*/) {}
    // Something drawn changed (text, sprite, fill): the cached geometry is rebuilt.
    void MarkChanged() { ++version_; }
    // Anything else the geometry depends on (a font atlas that grew).
    virtual std::uint64_t GeometryStamp() const { return 0; }
    std::uint64_t ContentVersion() const { return version_; }

    // ---- finding (by name or '/' path below this object; inactive ones too) ----
    template <class T = Widget>
    T* Find(std::string_view path) const {
        GameObject* go = gameObject() ? gameObject()->FindChild(path) : nullptr;
        if (!go && gameObject()) go = gameObject()->FindDeep(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = true) const {
        return gameObject() ? gameObject()->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
    }

private:
    friend class UIRoot;
    friend class UIDrawContext;
    UIRoot* root_ = nullptr;
    Mat4 rootMatrix_{1.f};
    Mat4 inverseMatrix_{1.f};
    float finalAlpha_ = 1.f;
    UIRect clipRect_{-1e9f, -1e9f, 1e9f, 1e9f};  // root space
    std::uint64_t version_ = 1;
    // Geometry cache: the last frame's vertices and what they were built from.
    struct CacheKey {
        Mat4 matrix{0.f};
        Color color;
        Vec2 size, pivot;
        std::uint64_t version = 0;
        std::uint64_t atlasStamp = 0;
        float scale = 0;
        Vec2 screenCentre{0, 0};
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey cacheKey_;
    struct CachedRun {
        TexturePtr texture;
        std::uint32_t first, count;
    };
    std::vector<OverlayVertex> cacheVerts_;
    std::vector<CachedRun> cacheRuns_;
    bool cacheValid_ = false;
};

// Finds a widget of type T by name or path below root (inactive ones too).
template <class T = Widget>
T* FindWidget(GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    GameObject* go = root->FindChild(path);
    if (!go) go = root->FindDeep(path);
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace engine
