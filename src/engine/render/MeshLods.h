#pragma once
// Coarser stand-ins for a mesh by vertex clustering: the vertices falling in
// one cell of a grid over the bounds merge into one (their mean position),
// triangles that collapse are dropped. Each level's cell is twice the last;
// its error is the farthest any vertex moved. Faces keep their own normals
// (vertices merge per cell and normal direction), so flat-shaded models stay
// flat-shaded; every level is watertight where the full mesh is.
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/RenderObjects.h"

namespace engine {

class MeshLods {
public:
    // Up to `levels` levels, the first with cells of `firstCell` times the
    // bounds' diagonal. A level is kept only when it drops at least a quarter
    // of the triangles left; none for meshes under `minTriangles`.
    static std::vector<MeshLod> Build(const Mesh& mesh, int levels = 3, float firstCell = 1.f / 32.f,
                                      std::size_t minTriangles = 48);
    // One level: the mesh clustered in cells of `cell` (world units of the mesh).
    static MeshPtr Cluster(const Mesh& mesh, float cell, float* error = nullptr);
};

}  // namespace engine
