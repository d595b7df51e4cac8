#include "engine/render/RenderObjects.h"

#include <algorithm>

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
    float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    radius = b.Radius() * scale;
}

Material& MeshInstance::InstanceMaterial() {
    if (!instance_) {
        instance_ = shared_ ? std::make_shared<Material>(*shared_) : Materials::Magenta();
        instance_->name += " (Instance)";
    }
    return *instance_;
}

}  // namespace engine
