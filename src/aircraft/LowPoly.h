#pragma once
// Flat-shaded low-poly building blocks for the game's own models: lofted
// bodies, wing and fin panels, boxes and cones, each face with its own
// vertices so edges stay crisp. Nose along +z, up +y, right +x.
#include <vector>

#include "engine/render/MeshBuilder.h"

namespace lowpoly {

struct Station {  // one cross-section of a lofted body
    float z;
    float halfWidth;
    float halfHeight;
    float y = 0.f;  // centre height
};

// Adds a convex polygon; its normal is turned away from `inside`.
void Face(engine::Mesh& m, const std::vector<engine::Vec3>& pts, const engine::Vec3& inside, const engine::Color& c);
// A body through the stations (front to back or back to front), `sides`
// around, closed at both ends.
void Loft(engine::Mesh& m, const std::vector<Station>& stations, int sides, const engine::Color& c);
// A flat panel (wing, fin, tailplane): root and tip chords as leading and
// trailing edge points, thickness along `normalAxis`.
void Panel(engine::Mesh& m, const engine::Vec3& rootLE, const engine::Vec3& rootTE, const engine::Vec3& tipLE,
           const engine::Vec3& tipTE, float thickness, const engine::Vec3& normalAxis, const engine::Color& c);
void Box(engine::Mesh& m, const engine::Vec3& centre, const engine::Vec3& size, const engine::Color& c);
// A cone or frustum along +z from z0 (radius r0) to z1 (radius r1).
void Frustum(engine::Mesh& m, const engine::Vec3& base, float z1, float r0, float r1, int sides, const engine::Color& c);
// Finishes a mesh for drawing (bounds, winding checked against the normals).
engine::MeshPtr Finish(engine::Mesh& m, const char* name);

}  // namespace lowpoly
