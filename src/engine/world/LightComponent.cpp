/*
 * Writes the object's rotation and the light settings straight into the world's single light, so
 * there is no render object to create.
 */
#include "engine/world/LightComponent.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/world/RenderBridge.h"

namespace engine {

void LightComponent::Sync(RenderWorld& world) {
    world.light.rotation = transform()->Rotation();
    world.light.intensity = intensity;
    world.light.color = color;
    world.light.enabled = true;
}

void LightComponent::SetVisible(bool visible) {
    // A component that was not shown leaves the light alone, since another may be driving it.
    if (shown_ && !visible) RenderBridge::Get().World().light.enabled = false;
    shown_ = visible;
}

void LightComponent::ReleaseRenderObject(RenderWorld& world) {
    if (shown_) world.light.enabled = false;
    shown_ = false;
}

}  // namespace engine
