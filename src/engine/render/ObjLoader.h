#pragma once
// A small reader for the Wavefront OBJ files the game ships: v, vt, vn and f
// lines (triangles or convex polygons, 1-based or negative indices, v, v/t,
// v//n, v/t/n). Other lines (o, g, s, usemtl, mtllib, comments) are skipped.
// OBJ files are right-handed; the reader mirrors z so that the model keeps its
// look in our left-handed world.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

struct ObjResult {
    std::shared_ptr<Mesh> mesh;  // null on failure
    std::string error;           // "line 12: face index 9 outside 1..8"
};

ObjResult ParseObj(std::string_view text, const std::string& name = "obj");
// Reads a file; on failure logs one line naming the file and the reason.
ObjResult LoadObj(const std::string& path);

}  // namespace engine
