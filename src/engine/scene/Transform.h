#pragma once
// Position, rotation and scale of a game object, relative to its parent.
// Left-handed, y up, z forward; angles in degrees. World values are computed
// from the parent chain on demand.
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    // ---- hierarchy ----
    Transform* Parent() const { return parent_; }
    Transform* Root();
    // worldPositionStays = true keeps the world pose (local values recomputed);
    // false keeps the local values, so a zero local pose sits on the parent.
    // A parent that would make a cycle is refused (logged). nullptr = scene root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Last among its parent's children: drawn over (and hit before) siblings of the same depth.
    void SetAsLastSibling();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // Direct child by name, or a path of names separated by '/' ("Body/Flame").
    Transform* Find(std::string_view nameOrPath) const;
    // First descendant (depth first) with that name.
    Transform* FindDeep(std::string_view name) const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    void DetachChildren();

    // ---- local pose ----
    const Vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) { localScale_ = s; }
    // In [0, 360) each.
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    // ---- world pose ----
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 EulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);
    // Product of the scales up the chain (exact without skewing rotations).
    Vec3 LossyScale() const;
    // Position, rotation and lossy scale in one walk up the chain (physics, rendering).
    void GetWorldPose(Vec3& position, Quat& rotation, Vec3& scale) const;

    Vec3 Forward() const;  // +z of this object in world space
    Vec3 Right() const;    // +x
    Vec3 Up() const;       // +y
    void SetForward(const Vec3& forward);  // LookRotation(forward, world up)

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;

    // Directions: rotation only. Vectors: rotation and scale. Points: the whole pose.
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;

    // Euler rotation (z, x, y order) about the own axes (Self) or the world axes.
    void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    // Turns the object about a world axis through a world point (position and rotation).
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Moves by a vector in the own axes (Self, scale ignored) or world axes.
    void Translate(const Vec3& delta, Space relativeTo = Space::Self);
    // Points +z at the target, with y as close to worldUp as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    void LookAt(const Transform& target, const Vec3& worldUp = Vec3(0, 1, 0));

private:
    friend class GameObject;
    friend class World;
    void RemoveChild(Transform* child);

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.f};
};

}  // namespace engine
