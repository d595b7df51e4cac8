#pragma once
// Base of the image effects on a camera's object (motion blur, colour tint).
// The camera runs the object's active effects one after the other, in the
// order of their components, through pooled targets; with none active it
// draws straight to its output and no extra pass is paid.
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {
class CameraComponent;
class RenderWorld;
}  // namespace engine

class CameraImageEffect : public engine::Behaviour {
public:
    engine::CameraComponent* cam = nullptr;  // none: the object's own

    // Draws src into dst (null: the camera's output) through the effect.
    virtual void RenderImage(engine::RenderWorld& world, const engine::TexturePtr& src,
                             const engine::TexturePtr& dst) = 0;
    // Whether the effect draws this frame.
    virtual bool Wanted() const { return IsActiveAndEnabled(); }

    void LateUpdate() override { Refresh(); }
    void OnDisable() override { Refresh(); }

    // Puts the chain of the camera's wanted effects on it, or takes it off when none is wanted.
    void Refresh();
};
