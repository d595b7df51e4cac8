/*
 * Works out what a mesh instance needs for culling and drawing: its bounding sphere in the world,
 * the detail level to show and its own material copy.
 */
#include "engine/render/RenderObjects.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The zero test is needed because the loop ends only on a set bit. A mask of 12 shifts to 6, then
// 3, and gives layer 2.
int LayerFromMask(std::uint32_t mask) {
    if (mask == 0) return 0;
    int layer = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++layer;
    }
    return layer;
}

void MeshInstance::WorldSphere(Vec3& centre, float& radius) const {
    if (!mesh) {
        centre = Vec3(model[3]);
        radius = 0.f;
        return;
    }
    const Bounds& b = mesh->GetBounds();
    centre = Vec3(model * Vec4(b.Center(), 1.f));
    // The largest axis scale keeps the sphere big enough under uneven scaling: radius 3 scaled by
    // (2, 1, 1) becomes 6.
    radius = b.Radius() * MaxScale();
}

float MeshInstance::MaxScale() const {
    // One square root: the largest squared axis length first.
    const float sq = std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                               glm::dot(Vec3(model[2]), Vec3(model[2]))});
    return std::sqrt(sq);
}

const Mesh* MeshInstance::DetailFor(float pixelsPerUnit, float maxPixels) const {
    const auto usable = [this](int k) {
        return lods[std::size_t(k - 1)].mesh && !lods[std::size_t(k - 1)].mesh->indices.empty();
    };
    const auto pixels = [&](int k) { return lods[std::size_t(k - 1)].error * pixelsPerUnit; };
    int level = 0;
    for (int k = static_cast<int>(lods.size()); k >= 1; --k)
        if (usable(k) && pixels(k) <= maxPixels) {
            level = k;
            break;
        }
    // With errors of 0.2 and 0.8 pixels and a bound of 1, level 2 fits, but coming from level 0 it
    // exceeds 0.75, so level 1 is chosen. Had level 2 been chosen last, it would stay. All cameras
    // share this one memory.
    for (; level > lastLevel_; --level)
        if (usable(level) && pixels(level) <= maxPixels * CoarsenAt) break;
    lastLevel_ = level;
    return level == 0 ? mesh.get() : lods[std::size_t(level - 1)].mesh.get();
}

// Do not keep the reference across SetSharedMaterial, which drops the copy.
Material& MeshInstance::InstanceMaterial() {
    if (!instance_) {
        instance_ = shared_ ? std::make_shared<Material>(*shared_) : Materials::Magenta();
        instance_->name += " (Instance)";
    }
    return *instance_;
}

}  // namespace engine
