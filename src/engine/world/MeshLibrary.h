#pragma once
// Named meshes and materials that templates refer to by text. Code registers
// procedural ones ("Fighter3/Body", "Mat/Sea"); a mesh name that is not
// registered is looked for as the model file data/models/<name>.obj, then
// among the built-in shapes "Box", "Sphere", "Cylinder", "Cone", "Plane",
// "Quad". An unknown name is logged once and gives a small box (meshes) or
// the magenta material, so the gap shows on screen.
#include <string>
#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"

namespace engine {

class MeshLibrary {
public:
    static void RegisterMesh(std::string name, MeshPtr mesh);
    static void RegisterMaterial(std::string name, MaterialPtr material);
    static bool HasMesh(std::string_view name);
    static bool HasMaterial(std::string_view name);
    static MeshPtr GetMesh(std::string_view name);
    static MaterialPtr GetMaterial(std::string_view name);
    // Forgets everything registered or loaded (tests).
    static void Clear();
};

}  // namespace engine
