#pragma once
// Draws a mesh with a material at its object's transform. In data:
//   { "type": "MeshRenderer", "fields": { "mesh": "Fighter3/Body",
//     "material": "Mat/JetPaint", "layer": 0 } }
// Code may set the mesh and the shared material directly; copies share both.
#include <string>
#include <vector>

#include "engine/render/RenderObjects.h"
#include "engine/world/RenderComponent.h"

namespace engine {

class MeshRenderer : public RenderComponent {
public:
    std::string mesh;      // a MeshLibrary name, resolved when created
    std::string material;  // a MeshLibrary name; empty: the shared material set in code
    int layer = 0;
    // False keeps the mesh and its render object without drawing them (a full
    // mesh kept for reference while coarser pieces draw in its place).
    bool draws = true;
    // Counted apart in the frame's terrain triangles.
    bool countsAsTerrain = false;

    // A new mesh drops the detail levels of the old one.
    void SetMesh(MeshPtr m);
    // Coarser stand-ins the culling may pick by distance (errors rising).
    void SetLods(std::vector<MeshLod> lods);
    const std::vector<MeshLod>& Lods() const { return lods_; }
    void SetSharedMaterial(MaterialPtr m);
    const MeshPtr& Mesh() const { return mesh_; }
    const MaterialPtr& SharedMaterial() const { return shared_; }
    // This renderer's own copy of the material (made on first use).
    Material* InstanceMaterial();
    // The render object while created (nullptr before OnCreate and after destroy).
    MeshInstance* Instance() const { return Attached() ? instance_ : nullptr; }

    void Sync(RenderWorld& world) override;

protected:
    void CreateRenderObject(RenderWorld& world) override;
    void ReleaseRenderObject(RenderWorld& world) override;
    void SetVisible(bool visible) override;

private:
    void Resolve();
    MeshPtr mesh_;
    std::vector<MeshLod> lods_;
    MaterialPtr shared_;
    MeshInstance* instance_ = nullptr;  // owned by the render world
};

}  // namespace engine
