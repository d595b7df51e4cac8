#include "engine/render/RenderObjects.h"

#include <algorithm>
#include <cmath>

namespace engine {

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
    radius = b.Radius() * MaxScale();
}

float MeshInstance::MaxScale() const {
    // One square root: the largest squared axis length first.
    const float sq = std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                               glm::dot(Vec3(model[2]), Vec3(model[2]))});
    return std::sqrt(sq);
}

const Mesh* MeshInstance::DetailFor(float pixelsPerUnit, float maxPixels) const {
    for (auto it = lods.rbegin(); it != lods.rend(); ++it)
        if (it->mesh && !it->mesh->indices.empty() && it->error * pixelsPerUnit <= maxPixels) return it->mesh.get();
    return mesh.get();
}

Material& MeshInstance::InstanceMaterial() {
    if (!instance_) {
        instance_ = shared_ ? std::make_shared<Material>(*shared_) : Materials::Magenta();
        instance_->name += " (Instance)";
    }
    return *instance_;
}

}  // namespace engine
