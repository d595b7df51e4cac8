/*
 * Lays out, draws and feeds input to a tree of widgets whose origin is the screen centre. Layout
 * walks the transforms, resolves anchors and refills drawOrder_ from back to front; Draw follows
 * that list forwards and HitTest backwards, so the widget seen on top is the one pressed. Update
 * runs the layout, then touches, mouse and keyboard. Draw is called by the provider that Bind
 * registers and lays out again, because Update returns early without an input. Pressed, hovered
 * and focused widgets are held by handles, as a callback may destroy them.
 */
#include "engine/ui/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderWorld.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

// Copies settings only. World, input, fingers, hover and focus are not taken over, and no draw
// provider is registered, so a copy needs its own Bind before it is drawn.
UIRoot::UIRoot(const UIRoot& o) : Behaviour(o), dragThreshold(o.dragThreshold), screenW_(o.screenW_), screenH_(o.screenH_) {}

UIRoot* UIRoot::Create(std::string name, RenderWorld* world, IInput* input, int drawOrder) {
    GameObject* go = GameObject::Create(std::move(name));
    UIRoot* root = go->AddComponent<UIRoot>();
    root->Bind(world, input, drawOrder);
    return root;
}

// Meant to be called once per root: each call with a world registers a further provider, and the
// tree would be drawn once for each.
void UIRoot::Bind(RenderWorld* world, IInput* input, int drawOrder) {
    world_ = world;
    input_ = input;
    if (world) {
        // The provider holds a weak handle: a destroyed root simply draws nothing.
        Handle<UIRoot> self(this);
        world->overlay.AddProvider(
            [self](Overlay2D& out) {
                if (UIRoot* r = self.Get(); r && r->IsActiveAndEnabled()) r->Draw(out);
            },
            drawOrder);
    }
}

// An explicit size overrides the world's only while both sides are positive, so passing 0 returns
// to the world's size.
void UIRoot::SetScreenSize(int width, int height) {
    screenW_ = std::max(width, 0);
    screenH_ = std::max(height, 0);
}

// The minimum of 1 keeps a minimised window from giving a zero size, which ScaleFactor and the
// divisions by it depend on.
Vec2 UIRoot::ScreenSize() const {
    if (screenW_ > 0 && screenH_ > 0) return {float(screenW_), float(screenH_)};
    if (world_) return {float(std::max(world_->ScreenWidth(), 1)), float(std::max(world_->ScreenHeight(), 1))};
    return {kVirtualWidth, kVirtualHeight};
}

// The smaller ratio wins, so the whole virtual area fits. On a screen twice as wide as the virtual
// size but equally high the scale is 1, and VisibleSize is twice the virtual width. The lower
// bound keeps later divisions finite.
float UIRoot::ScaleFactor() const {
    Vec2 s = ScreenSize();
    return std::max(std::min(s.x / kVirtualWidth, s.y / kVirtualHeight), 1e-4f);
}

Vec2 UIRoot::VisibleSize() const { return ScreenSize() / ScaleFactor(); }

UIRect UIRoot::VisibleRect() const {
    Vec2 h = VisibleSize() * 0.5f;
    return {-h.x, -h.y, h.x, h.y};
}

// Both spaces have y up, so there is no flip. On a 1000 x 500 screen at scale 0.5, pixel (750,
// 250) becomes (500, 0).
Vec2 UIRoot::ScreenToUI(Vec2 px) const { return (px - ScreenSize() * 0.5f) / ScaleFactor(); }

Vec2 UIRoot::UIToScreen(Vec2 ui) const { return ScreenSize() * 0.5f + ui * ScaleFactor(); }

// Keeps two child objects at the middle of the top and right screen edges. It runs at every
// layout, so they follow a change of screen size.
void UIRoot::EnsureMarkers() {
    if (!gameObject()) return;
    auto make = [this](Handle<GameObject>& h, const char* name) {
        if (h) return;
        // A child already bearing the name is adopted, so a tree that comes with its markers does
        // not get a second pair.
        GameObject* existing = gameObject()->FindChild(name);
        if (!existing) {
            existing = GameObject::Create(name);
            existing->transform()->SetParent(transform(), false);
        }
        h = existing;
    };
    make(top_, "TransUp");
    make(right_, "TransRight");
    Vec2 half = VisibleSize() * 0.5f;
    top_->transform()->SetLocalPosition(Vec3(0.f, half.y, 0.f));
    right_->transform()->SetLocalPosition(Vec3(half.x, 0.f, 0.f));
}

GameObject* UIRoot::TopMarker() {
    EnsureMarkers();
    return top_.Get();
}

GameObject* UIRoot::RightMarker() {
    EnsureMarkers();
    return right_.Get();
}

void UIRoot::OnCreate() { EnsureMarkers(); }

// ---- layout ----

void UIRoot::ApplyAnchors(Widget& w, const UIRect& parentRect, const Mat4& parentMatrix) const {
    bool any = w.anchorLeft.enabled || w.anchorRight.enabled || w.anchorBottom.enabled || w.anchorTop.enabled ||
               w.useFractionalAnchor;
    if (!any) return;
    UIRect target = parentRect;
    if (w.anchorTarget == AnchorTarget::Screen) {
        // A parent shrunk to nothing (a marker popping from scale 0) has no
        // inverse: keep the last position rather than writing NaN into it.
        float det = parentMatrix[0][0] * parentMatrix[1][1] - parentMatrix[0][1] * parentMatrix[1][0];
        if (!(std::abs(det) > 1e-12f)) return;
        // The visible screen in the parent's local space (bounding box of its corners).
        UIRect s = VisibleRect();
        Mat4 inv = glm::inverse(parentMatrix);
        target = {1e30f, 1e30f, -1e30f, -1e30f};
        // All four corners are needed because the parent may be rotated; two opposite ones would
        // then not bound the screen.
        for (Vec2 c : {Vec2(s.xMin, s.yMin), Vec2(s.xMin, s.yMax), Vec2(s.xMax, s.yMin), Vec2(s.xMax, s.yMax)}) {
            Vec4 p = inv * Vec4(c.x, c.y, 0.f, 1.f);
            target.xMin = std::min(target.xMin, p.x);
            target.yMin = std::min(target.yMin, p.y);
            target.xMax = std::max(target.xMax, p.x);
            target.yMax = std::max(target.yMax, p.y);
        }
    }
    Vec2 pos = w.Position();
    auto axis = [](const EdgeAnchor& lo, const EdgeAnchor& hi, bool frac, float fraction, float fracOffset,
                   float tMin, float tSize, float pivot, float& size, float& p) {
        // Both edges set: the widget is stretched and its size overwritten. For a target from -100
        // to 100 with left inset 10 and right inset 20, a is -90, b is 80, the size 170, and pivot
        // 0.5 puts p at -5. One edge keeps the size and only moves the widget. With none set and
        // no fraction, p is left as it was.
        float a = tMin + lo.relative * tSize + lo.offset;
        float b = tMin + hi.relative * tSize + hi.offset;
        if (lo.enabled && hi.enabled) {
            size = std::max(0.f, b - a);
            p = a + pivot * size;
        } else if (lo.enabled) {
            p = a + pivot * size;
        } else if (hi.enabled) {
            p = b - (1.f - pivot) * size;
        } else if (frac) {
            p = tMin + fraction * tSize + fracOffset;
        }
    };
    axis(w.anchorLeft, w.anchorRight, w.useFractionalAnchor, w.fractionalAnchor.x, w.fractionalOffset.x, target.xMin,
         target.Width(), w.pivot.x, w.size.x, pos.x);
    axis(w.anchorBottom, w.anchorTop, w.useFractionalAnchor, w.fractionalAnchor.y, w.fractionalOffset.y, target.yMin,
         target.Height(), w.pivot.y, w.size.y, pos.y);
    w.SetPosition(pos);
}

void UIRoot::Visit(Transform* t, const Mat4& parentMatrix, float parentAlpha, const UIRect& parentRect,
                   const UIRect& clip) {
    struct Entry {
        int depth;
        std::size_t index;
        GameObject* go;
        Widget* w;
    };
    // Sorted by depth among siblings only, so a child's depth cannot lift it out of its parent.
    // The sort is stable: equal depths keep child order, with later children on top. Objects
    // without a widget count as depth 0.
    std::vector<Entry> kids;
    kids.reserve(t->Children().size());
    std::size_t i = 0;
    for (Transform* c : t->Children()) {
        GameObject* go = c->gameObject();
        if (!go->ActiveSelf() || go->IsDestroyed()) continue;
        Widget* w = go->GetComponent<Widget>();
        kids.push_back({w ? w->depth : 0, i++, go, w});
    }
    std::stable_sort(kids.begin(), kids.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    for (const Entry& e : kids) {
        Transform* ct = e.go->transform();
        if (!e.w) {
            // A plain group passes alpha and clip through unchanged but has no area. Its empty
            // rectangle makes all parent edges coincide at the group's origin, so anchors to the
            // parent are measured from there.
            Visit(ct, parentMatrix * ct->LocalMatrix(), parentAlpha, UIRect{}, clip);
            continue;
        }
        Widget& w = *e.w;
        w.root_ = this;
        // Comes before the anchors, so a size changed here is the one they place. The matrix is
        // taken after the anchors, since they move the transform.
        w.PrepareLayout();
        ApplyAnchors(w, parentRect, parentMatrix);
        w.rootMatrix_ = parentMatrix * ct->LocalMatrix();
        w.inverseMatrix_ = glm::inverse(w.rootMatrix_);
        w.finalAlpha_ = std::clamp(parentAlpha * w.alpha, 0.f, 1.f);
        w.clipRect_ = clip;
        drawOrder_.push_back(&w);
        UIRect childClip = clip;
        // The clip is an upright box in root space, so a rotated panel clips to the bounding box
        // of its corners. Intersecting with the inherited clip means nested panels can only narrow
        // it.
        if (w.ClipsChildren()) {
            UIRect r = w.LocalRect();
            UIRect box{1e30f, 1e30f, -1e30f, -1e30f};
            for (Vec2 c : {Vec2(r.xMin, r.yMin), Vec2(r.xMin, r.yMax), Vec2(r.xMax, r.yMin), Vec2(r.xMax, r.yMax)}) {
                Vec4 p = w.rootMatrix_ * Vec4(c.x, c.y, 0.f, 1.f);
                box.xMin = std::min(box.xMin, p.x);
                box.yMin = std::min(box.yMin, p.y);
                box.xMax = std::max(box.xMax, p.x);
                box.yMax = std::max(box.yMax, p.y);
            }
            childClip = clip.Intersect(box);
        }
        Visit(ct, w.rootMatrix_, w.finalAlpha_, w.LocalRect(), childClip);
    }
}

void UIRoot::Layout() {
    drawOrder_.clear();
    if (!gameObject()) return;
    EnsureMarkers();
    // Wide enough to stand for "no clip"; Draw recognises it by its xMin, so the two values have
    // to be changed together.
    UIRect infinite{-1e9f, -1e9f, 1e9f, 1e9f};
    // The root's own rectangle (for children anchored to their parent) is the visible screen.
    Visit(transform(), Mat4(1.f), 1.f, VisibleRect(), infinite);
}

void UIRoot::Draw(Overlay2D& out) {
    Layout();
    float scale = ScaleFactor();
    Vec2 centre = ScreenSize() * 0.5f;
    UIDrawContext dc(out, scale, centre);
    rebuilt_ = 0;
    for (Widget* w : drawOrder_) {
        if (w->finalAlpha_ <= 0.f) continue;
        OverlayClip clip;
        // Above this limit a panel has narrowed the clip; otherwise the default clip is used and
        // the huge bounds are never turned into pixels. The box is rounded outwards: from 10.4 to
        // 20.2 gives x 10 and width 11, so partly covered pixels stay visible.
        if (w->clipRect_.xMin > -1e8f) {
            Vec2 a = centre + w->clipRect_.Min() * scale;
            Vec2 b = centre + Vec2(w->clipRect_.xMax, w->clipRect_.yMax) * scale;
            clip = {int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(b.x - std::floor(a.x))),
                    int(std::ceil(b.y - std::floor(a.y)))};
        }
        // Whatever can change a widget's triangles must be part of this key, or an outdated
        // recording is replayed. The clip is left out on purpose: Replay receives the current one,
        // so scrolling a panel's edge over a widget does not by itself force a rebuild.
        Widget::CacheKey key{w->rootMatrix_, w->FinalColor(), w->size, w->pivot, w->version_, w->GeometryStamp(),
                             scale, centre};
        if (w->cacheValid_ && key == w->cacheKey_) {
            dc.Replay(*w, clip);
            continue;
        }
        dc.Begin(*w, clip);
        w->Fill(dc);
        dc.End();
        w->cacheKey_ = key;
        ++rebuilt_;
    }
}

// ---- pointer ----

Widget* UIRoot::HitTest(Vec2 screen) const {
    Vec2 ui = ScreenToUI(screen);
    for (auto it = drawOrder_.rbegin(); it != drawOrder_.rend(); ++it) {
        Widget* w = *it;
        // The list dates from the last layout, and a callback since then may have hidden or
        // destroyed a widget, hence the checks.
        if (!w->interactive || !w->IsAlive() || !w->IsActive() || w->finalAlpha_ <= 0.001f) continue;
        if (w->ContainsRootPoint(ui)) return w;
    }
    return nullptr;
}

UIPointer UIRoot::MakePointer(int fingerId, Vec2 screen, Vec2 lastUI) const {
    UIPointer p;
    p.fingerId = fingerId;
    p.screen = screen;
    p.ui = ScreenToUI(screen);
    // In interface units since the finger's last event; passing the current point as lastUI gives
    // zero.
    p.delta = p.ui - lastUI;
    return p;
}

namespace {
// The nearest widget above w that keeps drags (a scroll view around a button).
Widget* DragAncestor(Widget* w) {
    for (Transform* t = w->transform()->Parent(); t; t = t->Parent()) {
        Widget* p = t->gameObject()->GetComponent<Widget>();
        if (p && p->CapturesDrag() && p->IsActive()) return p;
    }
    return nullptr;
}
}  // namespace

// A finger belongs to the widget it went down on until release, unless a drag hands it to a
// surrounding scroller. An event for a finger that pressed no widget is ignored.
void UIRoot::PointerEvent(int fingerId, TouchPhase phase, Vec2 screen) {
    Vec2 ui = ScreenToUI(screen);
    if (phase == TouchPhase::Began) {
        Widget* target = HitTest(screen);
        // Pressing anything that takes no focus, or empty space, clears the focus. Erasing the
        // finger next drops an entry left by a press whose end never arrived.
        SetFocus(target && target->TakesFocus() ? target : nullptr);
        fingers_.erase(fingerId);
        if (!target) return;
        fingers_[fingerId] = Finger{target, false, ui, ui};
        target->PointerDown(MakePointer(fingerId, screen, ui));
        return;
    }
    auto it = fingers_.find(fingerId);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    Widget* target = f.target.Get();
    UIPointer p = MakePointer(fingerId, screen, f.lastUI);
    f.lastUI = ui;
    if (phase == TouchPhase::Ended) {
        // Copied because f refers into the map and dies with the erase, which comes first so that
        // callbacks see the finger as released.
        Finger done = f;
        fingers_.erase(it);
        if (!target || done.cancelled) return;
        bool inside = target->CapturesDrag() || target->ContainsRootPoint(ui);
        target->PointerUp(p);
        // PointerUp may destroy the widget, so it is checked again before the click. A widget that
        // captures drags is clicked wherever the finger lifts.
        if (inside && target->IsAlive()) target->Click();
        return;
    }
    if (!target || f.cancelled || p.delta == Vec2(0.f)) return;
    if (target->CapturesDrag()) {
        target->PointerDrag(p);
        return;
    }
    Widget* scroller = DragAncestor(target);
    // Measured from the press point in interface units, so the distance feels alike at all
    // resolutions. After the handover the scroller is the target and takes the capturing branch
    // above.
    if (scroller && glm::length(ui - f.pressUI) > dragThreshold) {
        // The drag belongs to the scroll view around the pressed widget.
        target->PointerCancel();
        f.target = scroller;
        scroller->PointerDown(MakePointer(fingerId, screen, ui));
        scroller->PointerDrag(p);
        return;
    }
    if (!target->ContainsRootPoint(ui)) {
        // The entry stays until release, so the finger still counts as over the interface in
        // IsPointerOverUI while Pressed returns null; sliding back does not revive the press.
        f.cancelled = true;
        target->PointerCancel();
        return;
    }
    target->PointerDrag(p);
}

void UIRoot::MouseMoved(Vec2 screen) {
    hasMouse_ = true;
    lastMouse_ = screen;
    Widget* now = HitTest(screen);
    Widget* before = hovered_.Get();
    if (now == before) return;
    if (before) before->Hover(false);
    hovered_ = now;
    if (now) now->Hover(true);
}

bool UIRoot::IsPointerOverUI(int fingerId) const {
    auto it = fingers_.find(fingerId);
    return it != fingers_.end() && it->second.target.Get() != nullptr;
}

Widget* UIRoot::Pressed(int fingerId) const {
    auto it = fingers_.find(fingerId);
    return it == fingers_.end() || it->second.cancelled ? nullptr : it->second.target.Get();
}

void UIRoot::SetFocus(Widget* w) {
    Widget* old = focused_.Get();
    if (old == w) return;
    // Stored before the callbacks, so one that asks for the focus or changes it again works from
    // the new state.
    focused_ = w;
    if (old) old->FocusChanged(false);
    if (w) w->FocusChanged(true);
}

void UIRoot::Update() {
    if (!input_) return;
    Layout();  // hit tests use this frame's positions
    for (const Touch& t : input_->Touches()) PointerEvent(t.fingerId, t.phase, t.position);
    Vec2 mouse = input_->MousePosition();
    if (mouse != lastMouse_) MouseMoved(mouse);
    if (Widget* f = focused_.Get()) {
        // A focused widget that has been hidden loses the focus instead of receiving keys.
        if (f->IsActive()) f->KeyboardInput(*input_);
        else SetFocus(nullptr);
    }
}

}  // namespace engine
