#pragma once
// Trigger volume shapes, as authored on an object (local centre and size) and
// as placed in the world for one step (after the object's position, rotation
// and scale are applied).
#include "engine/base/MathTypes.h"

namespace engine {

enum class ShapeType { Sphere, Box, Capsule };

struct TriggerShape {
    ShapeType type = ShapeType::Sphere;
    Vec3 center{0.f};          // local offset from the object's origin
    float radius = 0.5f;       // sphere and capsule
    Vec3 halfExtents{0.5f};    // box
    float height = 2.f;        // capsule: total length, end caps included
    int axis = 1;              // capsule: 0 = x, 1 = y, 2 = z (local)

    static TriggerShape Sphere(float radius, Vec3 center = Vec3(0.f));
    static TriggerShape Box(Vec3 halfExtents, Vec3 center = Vec3(0.f));
    static TriggerShape Capsule(float radius, float height, int axis = 1, Vec3 center = Vec3(0.f));
};

struct Aabb {
    Vec3 min{0.f}, max{0.f};
};

// A shape in world space. Sphere: center, radius. Capsule: segment p0-p1 and
// radius. Box: center, unit axes (columns of `axes`) and half extents.
struct WorldShape {
    ShapeType type = ShapeType::Sphere;
    Vec3 center{0.f};
    float radius = 0.f;
    Vec3 p0{0.f}, p1{0.f};
    glm::mat3 axes{1.f};
    Vec3 halfExtents{0.f};
};

// Scale: a sphere takes the largest absolute scale component, a capsule's radius
// the largest of the two axes across it and its height the one along it, a box
// each component on its own axis. A capsule shorter than its diameter is a sphere.
WorldShape PlaceShape(const TriggerShape& shape, Vec3 position, Quat rotation, Vec3 scale = Vec3(1.f));
Aabb Bounds(const WorldShape& shape);

}  // namespace engine
