#pragma once
// What one camera draws this frame, in order: the culling both renderers share.
#include <vector>

#include "engine/render/RenderWorld.h"

namespace engine {

struct DrawItem {
    const MeshInstance* instance = nullptr;
    const Material* material = nullptr;
    float distance = 0.f;  // from the camera to the bounds' centre
};

struct DrawList {
    std::vector<DrawItem> opaque;       // near to far
    std::vector<DrawItem> transparent;  // far to near, then by render queue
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

bool SphereInView(const Camera& camera, const Vec3& centre, float radius);
DrawList BuildDrawList(const RenderWorld& world, const Camera& camera);
// Adds one camera's list to the frame's counts.
void CountDrawList(const DrawList& list, FrameStats& stats);

}  // namespace engine
