/*
 * Forwards pose calls to the object's transform and pointer events to the optional handlers. Hit
 * testing uses the inverse matrix and clip rectangle stored on the widget, so a moved widget is
 * hit at its old place until those are recomputed.
 */
#include "engine/ui/Widget.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

Vec2 Widget::Position() const {
    const Vec3& p = transform()->LocalPosition();
    return {p.x, p.y};
}

void Widget::SetPosition(Vec2 p) {
    // Keeps the current z, which a 2D position does not carry.
    Vec3 cur = transform()->LocalPosition();
    transform()->SetLocalPosition(Vec3(p.x, p.y, cur.z));
}

float Widget::ZRotation() const { return transform()->LocalEulerAngles().z; }

void Widget::SetZRotation(float degrees) { transform()->SetLocalEulerAngles(Vec3(0.f, 0.f, degrees)); }

Vec2 Widget::Scale() const {
    const Vec3& s = transform()->LocalScale();
    return {s.x, s.y};
}

void Widget::SetScale(Vec2 s) { transform()->SetLocalScale(Vec3(s.x, s.y, 1.f)); }

bool Widget::IsActive() const { return gameObject() && gameObject()->ActiveInHierarchy(); }

void Widget::SetActive(bool on) {
    if (gameObject()) gameObject()->SetActive(on);
}

void Widget::ClearAnchors() {
    // Position, size, anchor target and the fractional values stay as they are.
    anchorLeft = anchorRight = anchorBottom = anchorTop = EdgeAnchor{};
    useFractionalAnchor = false;
}

UIRect Widget::LocalRect() const {
    // Size 200 x 40 with pivot (0, 1) spans x 0 to 200 and y -40 to 0.
    return {-pivot.x * size.x, -pivot.y * size.y, (1.f - pivot.x) * size.x, (1.f - pivot.y) * size.y};
}

Vec2 Widget::RootToLocal(Vec2 p) const {
    Vec4 r = inverseMatrix_ * Vec4(p.x, p.y, 0.f, 1.f);
    return {r.x, r.y};
}

bool Widget::ContainsRootPoint(Vec2 p) const {
    if (!clipRect_.Contains(p)) return false;
    return LocalRect().Contains(RootToLocal(p));
}

void Widget::PointerDown(const UIPointer&) {
    if (onPress) onPress(true);
}

void Widget::PointerUp(const UIPointer&) {
    if (onPress) onPress(false);
}

void Widget::PointerDrag(const UIPointer& p) {
    if (onDrag) onDrag(p.delta);
}

void Widget::PointerCancel() {
    // Handlers see a cancel as a release, but no click is raised here.
    if (onPress) onPress(false);
}

void Widget::Click() {
    if (onClick) onClick();
}

void Widget::Hover(bool over) {
    if (onHover) onHover(over);
}

}  // namespace engine
