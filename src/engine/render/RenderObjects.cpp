#include "engine/render/RenderObjects.h"

namespace engine {

Material& MeshInstance::InstanceMaterial() {
    if (!instance_) {
        instance_ = shared_ ? std::make_shared<Material>(*shared_) : Materials::Magenta();
        instance_->name += " (Instance)";
    }
    return *instance_;
}

}  // namespace engine
