/*
 * Mirrors the object's pose and the lens settings into a render camera that the component creates
 * and destroys; field edits reach that camera only at the next Sync.
 */
#include "engine/world/CameraComponent.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

void CameraComponent::CreateRenderObject(RenderWorld& world) { camera_ = world.CreateCamera(); }

void CameraComponent::ReleaseRenderObject(RenderWorld& world) {
    world.Destroy(camera_);
    camera_ = nullptr;
}

void CameraComponent::SetVisible(bool visible) {
    if (camera_) camera_->enabled = visible;
}

void CameraComponent::Sync(RenderWorld&) {
    if (!camera_) return;
    camera_->position = transform()->Position();
    camera_->rotation = transform()->Rotation();
    camera_->fieldOfView = fieldOfView;
    camera_->nearClip = nearClip;
    camera_->farClip = farClip;
    // The default -1 becomes 0xFFFFFFFF, which sets all 32 layer bits.
    camera_->cullingMask = static_cast<std::uint32_t>(cullingMask);
    camera_->depth = depth;
}

}  // namespace engine
