/*
 * Copies the trail settings into a render-world trail once, at creation, and afterwards feeds it
 * the object's position. Changing the public fields later does not reach a live trail. Points are
 * laid only while the object is visible and the SetEmitting flag is on; the component keeps that
 * flag, so it survives hiding and applies again at the next show.
 */
#include "engine/world/TrailRenderer.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/world/MeshLibrary.h"

namespace engine {

void TrailRenderer::CreateRenderObject(RenderWorld& world) {
    trail_ = world.CreateTrail();
    trail_->time = time;
    trail_->startWidth = startWidth;
    trail_->endWidth = endWidth;
    trail_->startColor = startColor;
    trail_->endColor = endColor;
    trail_->minVertexDistance = minVertexDistance;
    trail_->layer = layer;
    if (!material.empty()) trail_->material = MeshLibrary::GetMaterial(material);
    trail_->SetPosition(transform()->Position());
}

void TrailRenderer::ReleaseRenderObject(RenderWorld& world) {
    world.Destroy(trail_);
    trail_ = nullptr;
}

void TrailRenderer::SetVisible(bool visible) {
    if (!trail_) return;
    trail_->visible = visible;
    trail_->emitting = visible && emitting_;
    if (!visible) trail_->Clear();
}

void TrailRenderer::Sync(RenderWorld&) {
    if (trail_) trail_->SetPosition(transform()->Position());
}

void TrailRenderer::Clear() {
    if (Trail* t = GetTrail()) t->Clear();
}

void TrailRenderer::SetEmitting(bool on) {
    emitting_ = on;
    // Switching on while the object is inactive only records the flag; SetVisible applies it
    // later.
    if (Trail* t = GetTrail()) t->emitting = on && IsActiveAndEnabled();
}

bool TrailRenderer::Emitting() const { return emitting_; }

}  // namespace engine
