/*
 * Turns the component's life-cycle calls into creating, showing, hiding and releasing its render
 * object, skipping the later steps once the bridge has been reset.
 */
#include "engine/world/RenderComponent.h"

#include "engine/world/RenderBridge.h"

namespace engine {

bool RenderComponent::Attached() const {
    return generation_ != 0 && generation_ == RenderBridge::Get().Generation();
}

void RenderComponent::OnCreate() {
    RenderBridge& bridge = RenderBridge::Get();
    bridge.Add(this);
    CreateRenderObject(bridge.World());
    SetVisible(false);  // OnEnable follows for an active object
}

void RenderComponent::OnEnable() {
    if (!Attached()) return;
    // The pose goes in before showing, so the object does not appear where it last stood.
    Sync(RenderBridge::Get().World());
    SetVisible(true);
}

void RenderComponent::OnDisable() {
    if (Attached()) SetVisible(false);
}

void RenderComponent::OnDestroy() {
    if (!Attached()) return;
    ReleaseRenderObject(RenderBridge::Get().World());
    RenderBridge::Get().Remove(this);
}

}  // namespace engine
