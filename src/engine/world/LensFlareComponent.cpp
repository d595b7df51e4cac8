/*
 * Keeps a render-world flare in step with the object's pose and the component's settings, copied
 * over on each Sync.
 */
#include "engine/world/LensFlareComponent.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

void LensFlareComponent::CreateRenderObject(RenderWorld& world) { flare_ = world.CreateLensFlare(); }

void LensFlareComponent::ReleaseRenderObject(RenderWorld& world) {
    world.Destroy(flare_);
    // With the pointer null, SetVisible and Sync do nothing until a flare is created again.
    flare_ = nullptr;
}

void LensFlareComponent::SetVisible(bool visible) {
    if (flare_) flare_->visible = visible;
}

void LensFlareComponent::Sync(RenderWorld&) {
    if (!flare_) return;
    flare_->position = transform()->Position();
    flare_->directional = directional;
    flare_->direction = transform()->Forward();
    flare_->brightness = brightness;
    flare_->color = color;
    flare_->layer = layer;
}

}  // namespace engine
