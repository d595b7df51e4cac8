/*
 * Builds authored shapes, places them in the world and computes the axis-aligned boxes around
 * them. PlaceShape fills only the world fields that the shape's type uses, and Bounds reads just
 * those, so a WorldShape must keep the type it was placed with.
 */
#include "engine/physics/TriggerShape.h"

#include <algorithm>
#include <cmath>

namespace engine {

TriggerShape TriggerShape::Sphere(float radius, Vec3 center) {
    TriggerShape s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
}

TriggerShape TriggerShape::Box(Vec3 halfExtents, Vec3 center) {
    TriggerShape s;
    s.type = ShapeType::Box;
    s.halfExtents = halfExtents;
    s.center = center;
    return s;
}

TriggerShape TriggerShape::Capsule(float radius, float height, int axis, Vec3 center) {
    TriggerShape s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.axis = std::clamp(axis, 0, 2);
    s.center = center;
    return s;
}

WorldShape PlaceShape(const TriggerShape& shape, Vec3 position, Quat rotation, Vec3 scale) {
    WorldShape w;
    w.type = shape.type;
    // Sizes use the absolute scale so that a mirrored object still has positive extents. The local
    // centre below keeps the signed scale, because mirroring does move it to the other side.
    Vec3 s = glm::abs(scale);
    w.center = position + rotation * (scale * shape.center);
    switch (shape.type) {
        case ShapeType::Sphere:
            w.radius = std::fabs(shape.radius) * std::max({s.x, s.y, s.z});
            break;
        case ShapeType::Box:
            w.axes = glm::mat3_cast(rotation);
            w.halfExtents = glm::abs(shape.halfExtents) * s;
            break;
        case ShapeType::Capsule: {
            // Clamped again because axis is a public field that can be set without the Capsule
            // function; it is used as an index below.
            int a = std::clamp(shape.axis, 0, 2);
            float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            w.radius = std::fabs(shape.radius) * across;
            // Half the distance between the cap centres. Height 2 and radius 0.5 at unit scale
            // give 1 - 0.5 = 0.5; a capsule shorter than its diameter gives 0, so p0 and p1
            // coincide.
            float half = std::max(0.f, std::fabs(shape.height) * s[a] * 0.5f - w.radius);
            Vec3 dir(0.f);
            dir[a] = 1.f;
            Vec3 d = rotation * dir * half;
            w.p0 = w.center - d;
            w.p1 = w.center + d;
            break;
        }
    }
    return w;
}

Aabb Bounds(const WorldShape& shape) {
    switch (shape.type) {
        case ShapeType::Sphere: return {shape.center - shape.radius, shape.center + shape.radius};
        case ShapeType::Capsule:
            return {glm::min(shape.p0, shape.p1) - shape.radius, glm::max(shape.p0, shape.p1) + shape.radius};
        case ShapeType::Box: {
            // The reach of the box along each world axis. Half extents of 1 turned 45 degrees
            // about z reach about 1.414 in x and y, and still 1 in z.
            Vec3 e(0.f);
            for (int i = 0; i < 3; ++i)  // row i of the rotation, weighted by the half extents
                e[i] = std::fabs(shape.axes[0][i]) * shape.halfExtents.x + std::fabs(shape.axes[1][i]) * shape.halfExtents.y +
                       std::fabs(shape.axes[2][i]) * shape.halfExtents.z;
            return {shape.center - e, shape.center + e};
        }
    }
    return {shape.center, shape.center};
}

}  // namespace engine
