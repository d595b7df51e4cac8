/*
 * Stores a local pose per object and derives world values by walking the parent links, with no
 * cache to invalidate. Setting a world value converts it into the parent's space and stores the
 * local result. Points and vectors pass through scale, then rotation, then (points only)
 * translation at each level, and the inverse functions undo this from the root down. Changing the
 * parent also refreshes activation in World, so it can run component hooks.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// An axis scaled to zero has no inverse; giving 0 keeps infinities and NaN from the division out
// of local poses. (6, 4, 2) divided by (2, 0, 1) is (3, 0, 2).
float SafeDiv(float a, float b) { return b != 0.f ? a / b : 0.f; }
Vec3 SafeDiv(const Vec3& a, const Vec3& b) { return Vec3(SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)); }
}  // namespace

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf is true for the object itself, so this also refuses making it its own parent. A
    // cycle would leave the walks up the chain without an end.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Scene: '" + gameObject_->Name() + "' cannot become a child of its own descendant '" +
                   parent->gameObject_->Name() + "'");
        return;
    }
    // Read before relinking, because these walk the old parent chain.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    if (parent_) parent_->RemoveChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // From here the setters convert through the new parent. World x 10 under an unrotated
        // parent at x 4 with scale 2 becomes local x 3.
        SetPosition(pos);
        SetRotation(rot);
        localScale_ = parent_ ? SafeDiv(scale, parent_->LossyScale()) : scale;
    }
    // Comes last because it may run OnEnable or OnDisable hooks, which should find the links and
    // the pose already settled.
    World::Get().RefreshActivation(gameObject_);
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& kids = parent_->children_;
    auto it = std::find(kids.begin(), kids.end(), this);
    // Moves this entry to the end and keeps the order of the rest: B in [A, B, C, D] gives [A, C,
    // D, B].
    if (it != kids.end()) std::rotate(it, it + 1, kids.end());
}

void Transform::RemoveChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[index] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    // Takes one name per pass: "Body/Flame" looks for Body here, then Flame below it. Only the
    // first live match is followed, with no backtracking, so a second child named Body is not
    // searched if the first has no Flame.
    while (at && !path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject_->IsAlive() && c->gameObject_->Name() == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // The walk is still at this object only when the path was empty, which counts as not found.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* c : children_) {
        // A destroyed child hides its whole subtree from the search.
        if (!c->gameObject_->IsAlive()) continue;
        if (c->gameObject_->Name() == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::DetachChildren() {
    // Iterates over a copy, since SetParent removes each child from children_.
    std::vector<Transform*> children = children_;
    for (Transform* c : children) c->SetParent(nullptr, true);
}

void Transform::SetLocalRotation(const Quat& q) { localRotation_ = QuatUtil::Normalize(q); }
Vec3 Transform::LocalEulerAngles() const { return QuatUtil::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& e) { localRotation_ = QuatUtil::Euler(e); }

Vec3 Transform::Position() const {
    Vec3 p = localPosition_;
    // The parent's scale acts first, then its rotation, then its offset. Local x 1 under an
    // unrotated parent at x 5 with scale 2 gives 1 * 2 + 5 = 7.
    for (const Transform* t = parent_; t; t = t->parent_) p = t->localRotation_ * (t->localScale_ * p) + t->localPosition_;
    return p;
}
void Transform::SetPosition(const Vec3& p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quat Transform::Rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}
void Transform::SetRotation(const Quat& q) {
    Quat n = QuatUtil::Normalize(q);
    // World rotation is parent * local, so the local part is inverse(parent) * world. Normalizing
    // again stops rounding errors from building up.
    localRotation_ = parent_ ? QuatUtil::Normalize(glm::inverse(parent_->Rotation()) * n) : n;
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::EulerAngles() const { return QuatUtil::ToEuler(Rotation()); }
void Transform::SetEulerAngles(const Vec3& e) { SetRotation(QuatUtil::Euler(e)); }
Vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

void Transform::GetWorldPose(Vec3& position, Quat& rotation, Vec3& scale) const {
    // One walk up: each ancestor's local transform is applied to the running
    // values, so the position is exact even under non-uniform parent scales.
    position = localPosition_;
    rotation = localRotation_;
    scale = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        position = t->localRotation_ * (t->localScale_ * position) + t->localPosition_;
        rotation = t->localRotation_ * rotation;
        scale = t->localScale_ * scale;
    }
}

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }
void Transform::SetForward(const Vec3& f) { SetRotation(QuatUtil::LookRotation(f)); }

Mat4 Transform::LocalMatrix() const { return MatUtil::TRS(localPosition_, localRotation_, localScale_); }
Mat4 Transform::LocalToWorldMatrix() const {
    return parent_ ? parent_->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}
Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

Vec3 Transform::TransformVector(const Vec3& v) const {
    Vec3 r = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(r) : r;
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    Vec3 r = parent_ ? parent_->InverseTransformVector(v) : v;
    return SafeDiv(glm::inverse(localRotation_) * r, localScale_);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    Vec3 r = localRotation_ * (localScale_ * p) + localPosition_;
    return parent_ ? parent_->TransformPoint(r) : r;
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    // Recursion reaches the root first, so outer levels are undone before inner ones. World x 7
    // under a parent at x 5 with scale 2 comes back as (7 - 5) / 2 = 1.
    Vec3 r = parent_ ? parent_->InverseTransformPoint(p) : p;
    return SafeDiv(glm::inverse(localRotation_) * (r - localPosition_), localScale_);
}

void Transform::Rotate(const Vec3& euler, Space relativeTo) {
    Quat q = QuatUtil::Euler(euler);
    // Multiplying on the right turns about the object's own axes; on the left, as in the other
    // branch, about the world axes.
    if (relativeTo == Space::Self)
        localRotation_ = QuatUtil::Normalize(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    Quat q = QuatUtil::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        localRotation_ = QuatUtil::Normalize(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = QuatUtil::AngleAxis(degrees, axis);
    // Turns the offset from the pivot. An object at x 3 turned 180 degrees about the y axis
    // through x 1 has offset 2, which becomes -2, so it lands at x -1.
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - Position();
    // Compares a squared length: a target nearer than 0.000001 units gives no usable direction, so
    // the rotation stays as it is.
    if (VecUtil::SqrMagnitude(dir) < 1e-12f) return;
    SetRotation(QuatUtil::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vec3& worldUp) { LookAt(target.Position(), worldUp); }

}  // namespace engine
