/*
 * Resolves mesh and material names to shared objects kept in one process-wide store. Each lookup
 * caches its result, fallbacks included, so later calls for that name return the same object until
 * it is registered anew or the store is cleared.
 */
#include "engine/world/MeshLibrary.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/ObjLoader.h"

namespace engine {
namespace {
struct Store {
    std::map<std::string, MeshPtr, std::less<>> meshes;
    std::map<std::string, MaterialPtr, std::less<>> materials;
    std::set<std::string, std::less<>> reported;
};
// Built on first use, so registration works even from another file's static initialisers.
Store& S() {
    static Store s;
    return s;
}

MeshPtr BuiltIn(std::string_view name) {
    if (name == "Box") return MeshBuilder::Box();
    if (name == "Sphere") return MeshBuilder::Sphere();
    if (name == "Cylinder") return MeshBuilder::Cylinder();
    if (name == "Cone") return MeshBuilder::Cone();
    if (name == "Plane") return MeshBuilder::Plane();
    if (name == "Quad") return MeshBuilder::Quad();
    return nullptr;
}

void ReportOnce(const std::string& what) {
    // insert reports true only for a new message, which keeps repeats out of the log.
    if (S().reported.insert(what).second) Log::Warning(what);
}
}  // namespace

void MeshLibrary::RegisterMesh(std::string name, MeshPtr mesh) { S().meshes[std::move(name)] = std::move(mesh); }
void MeshLibrary::RegisterMaterial(std::string name, MaterialPtr material) {
    S().materials[std::move(name)] = std::move(material);
}
bool MeshLibrary::HasMesh(std::string_view name) { return S().meshes.find(name) != S().meshes.end(); }
bool MeshLibrary::HasMaterial(std::string_view name) { return S().materials.find(name) != S().materials.end(); }

MeshPtr MeshLibrary::GetMesh(std::string_view name) {
    auto it = S().meshes.find(name);
    if (it != S().meshes.end()) return it->second;
    // Built-in shapes are tried before model files, so "Box" never reaches the disk. Names
    // containing ".." are not turned into paths, which stops them climbing out of the models
    // folder.
    MeshPtr mesh = BuiltIn(name);
    if (!mesh && !name.empty() && name.find("..") == std::string_view::npos) {
        std::string path = AssetPath("models/" + std::string(name) + ".obj");
        std::error_code ec;
        // The error_code overload returns false instead of throwing when the path cannot be
        // queried.
        if (std::filesystem::is_regular_file(path, ec)) mesh = LoadObj(path).mesh;
    }
    if (!mesh) {
        ReportOnce("mesh \"" + std::string(name) + "\" is neither registered nor a model file: drawing a box");
        mesh = MeshBuilder::Box(Vec3(0.5f));
    }
    // Caching the fallback box also makes HasMesh true for this name from now on.
    S().meshes.emplace(std::string(name), mesh);
    return mesh;
}

MaterialPtr MeshLibrary::GetMaterial(std::string_view name) {
    auto it = S().materials.find(name);
    if (it != S().materials.end()) return it->second;
    ReportOnce("material \"" + std::string(name) + "\" is not registered: drawing magenta");
    MaterialPtr m = Materials::Magenta();
    S().materials.emplace(std::string(name), m);
    return m;
}

void MeshLibrary::Clear() {
    S().meshes.clear();
    S().materials.clear();
    // Forgetting the reported messages lets the same missing name be logged again.
    S().reported.clear();
}

}  // namespace engine
