#pragma once
// What one camera draws this frame, in order: the culling both renderers share.
#include <cstdint>
#include <vector>

#include "engine/render/RenderWorld.h"

namespace engine {

struct DrawItem {
    const MeshInstance* instance = nullptr;
    const Material* material = nullptr;
    const Mesh* mesh = nullptr;  // the instance's mesh or the detail level chosen for this camera
    float distance = 0.f;        // from the camera to the bounds' centre
};

struct DrawList {
    std::vector<DrawItem> opaque;       // near to far (material among equals)
    std::vector<DrawItem> transparent;  // by render queue, then far to near
    std::vector<const ParticleSystem*> particles;
    std::vector<const Trail*> trails;
    std::vector<const Billboard*> billboards;
    std::vector<const LensFlare*> flares;  // on screen and in front
    int culled = 0;
};

// The six planes of a camera's view volume, taken once per camera and frame.
class Frustum {
public:
    explicit Frustum(const Camera& camera);
    // True when a sphere (world centre and radius) touches the view volume.
    bool Touches(const Vec3& centre, float radius) const;

private:
    Vec4 planes_[6];
};

// The mesh instances flattened once a frame for every camera's culling: the
// spheres and layers sit in their own arrays so the per-camera pass reads them
// in order instead of following each instance and its mesh.
struct CullSet {
    std::vector<Vec4> spheres;  // world centre, radius
    std::vector<std::uint32_t> layerBits;
    std::vector<float> scales;      // the model's largest axis scale, for detail-level errors
    std::vector<Vec3> halfExtents;  // of the world box around the bounds (for detail levels)
    std::vector<std::uint8_t> flags;
    std::vector<const MeshInstance*> instances;
    std::vector<const Material*> materials;
    int hidden = 0;  // instances not drawable at all (hidden, no mesh, no triangles)
};

void GatherCullSet(const RenderWorld& world, CullSet& out);

bool SphereInView(const Camera& camera, const Vec3& centre, float radius);
DrawList BuildDrawList(const RenderWorld& world, const Camera& camera);
DrawList BuildDrawList(const RenderWorld& world, const CullSet& set, const Camera& camera);
// The same into a list kept by the caller, whose buffers are reused.
void BuildDrawList(const RenderWorld& world, const CullSet& set, const Camera& camera, DrawList& list);
// Adds one camera's list to the frame's counts.
void CountDrawList(const DrawList& list, FrameStats& stats);

}  // namespace engine
