/*
 * Holds a scroll offset and moves one child object so that the matching part of it shows through
 * the view. A drag changes only the stored offset, by way of SetOffset, and the child moves when
 * PrepareLayout next runs. ContentSize supplies the limits, so the offset can be clamped again
 * after either size changes.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/scene/Transform.h"

namespace engine {

Transform* ScrollView::Content() {
    if (!gameObject()) return nullptr;
    GameObject* c = gameObject()->FindChild("Content");
    if (!c) {
        c = GameObject::Create("Content");
        c->transform()->SetParent(transform(), false);
    }
    return c->transform();
}

Vec2 ScrollView::ContentSize() const {
    if (contentSize.x > 0 || contentSize.y > 0) return contentSize;
    GameObject* c = gameObject() ? gameObject()->FindChild("Content") : nullptr;
    Widget* w = c ? c->GetComponent<Widget>() : nullptr;
    return w ? w->size : size;
}

Vec2 ScrollView::VisibleFraction() const {
    Vec2 c = ContentSize();
    // A view 200 wide over content 800 wide gives 0.25; content no larger than the view gives 1.
    return {c.x > size.x && c.x > 0 ? size.x / c.x : 1.f, c.y > size.y && c.y > 0 ? size.y / c.y : 1.f};
}

void ScrollView::SetOffset(Vec2 o) {
    Vec2 c = ContentSize();
    Vec2 maxOff(std::max(0.f, c.x - size.x), std::max(0.f, c.y - size.y));
    o.x = horizontal ? std::clamp(o.x, 0.f, maxOff.x) : 0.f;
    o.y = vertical ? std::clamp(o.y, 0.f, maxOff.y) : 0.f;
    offset_ = o;
}

void ScrollView::PointerDrag(const UIPointer& p) {
    // Dragging the content left or up grows the offset.
    SetOffset(offset_ + Vec2(-p.delta.x, p.delta.y));
    Widget::PointerDrag(p);
}

void ScrollView::PrepareLayout() {
    Transform* content = Content();
    if (!content) return;
    SetOffset(offset_);  // the content or the view may have changed size
    UIRect r = LocalRect();
    Vec2 top(r.xMin - offset_.x, r.yMax + offset_.y);
    if (Widget* w = content->gameObject()->GetComponent<Widget>()) {
        // With the pivot at the top-left corner, the position set next is where that corner lands.
        w->pivot = Vec2(0.f, 1.f);
        w->SetPosition(top);
    } else {
        content->SetLocalPosition(Vec3(top, content->LocalPosition().z));
    }
}

}  // namespace engine
