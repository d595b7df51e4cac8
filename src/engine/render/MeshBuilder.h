#pragma once
// Procedural meshes. All are centred on the origin unless said otherwise and
// have outward normals, uvs in [0, 1] and the engine's triangle winding.
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

using MeshPtr = std::shared_ptr<Mesh>;

namespace MeshBuilder {
MeshPtr Box(const Vec3& size = Vec3(1.f));
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// A flat grid on the xz plane facing +y, `divisions` cells along each side.
MeshPtr Plane(float sizeX = 10.f, float sizeZ = 10.f, int divisions = 1);
// Height field: heights[row * cols + col], row along +z and col along +x, one
// cell of `cellSize`; the patch starts at the origin and heights are multiplied
// by heightScale. Fewer than 2x2 samples (or a short array) gives a flat 2x2 patch.
MeshPtr Terrain(const std::vector<float>& heights, int cols, int rows, float cellSize, float heightScale = 1.f);
// Along +y, centred; radiusTop 0 makes a cone. Caps close both ends.
MeshPtr Cylinder(float radiusBottom = 0.5f, float radiusTop = 0.5f, float height = 1.f, int segments = 20);
MeshPtr Cone(float radius = 0.5f, float height = 1.f, int segments = 20);
// A unit quad on the xy plane facing -z (towards a camera looking along +z).
MeshPtr Quad(float size = 1.f);
// Flips every triangle whose winding disagrees with its vertices' normals.
void OrientToNormals(Mesh& mesh);
}  // namespace MeshBuilder

}  // namespace engine
