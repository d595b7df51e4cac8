#pragma once
// The simple things a render world draws: mesh instances, billboards, flares.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"

namespace engine {

// The layer a one-bit mask stands for (1 << 9 gives 9); the lowest bit when
// more are set, 0 for an empty mask.
int LayerFromMask(std::uint32_t mask);

// A coarser stand-in for a mesh and the largest distance (in the mesh's own
// units) by which its surface strays from the full mesh.
struct MeshLod {
    MeshPtr mesh;
    float error = 0.f;
};

// One mesh drawn with one material at a model matrix.
class MeshInstance {
public:
    MeshPtr mesh;
    Mat4 model{1.f};
    int layer = 0;  // 0..31, matched against camera culling masks
    bool visible = true;
    // Detail levels, coarser ones later (errors rising); culling picks per camera.
    std::vector<MeshLod> lods;
    // Counted apart in the frame's terrain triangles.
    bool terrain = false;

    // The coarsest level whose error stays within maxPixels when one unit of
    // the mesh spans pixelsPerUnit pixels; the full mesh when none does. It
    // turns coarser than the last choice only once the error is well inside
    // the bound (a fraction CoarsenAt of it), so a distance near a boundary
    // does not flip levels every frame; finer levels come at once.
    const Mesh* DetailFor(float pixelsPerUnit, float maxPixels) const;
    static constexpr float CoarsenAt = 0.75f;
    // The level last chosen: 0 the full mesh, k the k-th of lods.
    int DetailLevel() const { return lastLevel_; }
    // The model's largest axis scale.
    float MaxScale() const;

    // The sphere around the mesh's bounds in the world (radius 0 without a mesh).
    void WorldSphere(Vec3& centre, float& radius) const;

    // The material every user of it shares: writes change all of them.
    const MaterialPtr& SharedMaterial() const { return shared_; }
    // Sets the shared material and drops this object's own copy.
    void SetSharedMaterial(MaterialPtr m) {
        shared_ = std::move(m);
        instance_.reset();
    }
    // This object's own copy, made from the shared one on first use: writes
    // change this object only ("_Burn" on one aircraft).
    Material& InstanceMaterial();
    bool HasInstanceMaterial() const { return instance_ != nullptr; }
    // What is drawn: the own copy if made, else the shared material.
    const Material* DrawMaterial() const { return instance_ ? instance_.get() : shared_.get(); }

private:
    MaterialPtr shared_;
    MaterialPtr instance_;
    mutable int lastLevel_ = 0;  // the culling's memory between frames
};

// A camera-facing quad at a point (glows, sprites in the world).
struct Billboard {
    Vec3 position{0.f};
    Vec2 size{1.f, 1.f};
    float rotation = 0.f;  // degrees about the view axis
    Color color;
    MaterialPtr material;  // null: the default additive material
    int layer = 0;
    bool visible = true;
};

// A flare drawn over everything where a bright source is on screen.
struct LensFlare {
    Vec3 position{0.f};       // a point source, or
    bool directional = false;  // a source infinitely far along -direction
    Vec3 direction{0.f, 0.f, 1.f};
    float brightness = 1.f;
    Color color{1.f, 0.95f, 0.8f, 1.f};
    TexturePtr texture;  // null: a soft round glow
    int layer = 0;
    bool visible = true;
    // Where it is seen from: a point source, or a far point against the light.
    Vec3 SourceFrom(const Vec3& eye) const { return directional ? eye - glm::normalize(direction) * 1e4f : position; }
};

}  // namespace engine
