#pragma once
// Exact overlap tests between placed trigger shapes. Touching counts as
// overlapping (distance equal to the sum of the radii, faces in contact).
#include "engine/physics/TriggerShape.h"

namespace engine {

bool Overlaps(const WorldShape& a, const WorldShape& b);

// Squared distances used by the tests above (exposed for tests and tools).
float PointSegmentDistance2(Vec3 p, Vec3 a, Vec3 b);
float SegmentSegmentDistance2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
float PointBoxDistance2(Vec3 p, const WorldShape& box);
float SegmentBoxDistance2(Vec3 a, Vec3 b, const WorldShape& box);

}  // namespace engine
