#include "engine/render/RenderObjects.h"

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

Material& MeshInstance::InstanceMaterial() {
    if (!instance_) {
        instance_ = shared_ ? std::make_shared<Material>(*shared_) : Materials::Magenta();
        instance_->name += " (Instance)";
    }
    return *instance_;
}

}  // namespace engine
