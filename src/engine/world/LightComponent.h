#pragma once
// The scene's directional light (the sun, or the key light that follows the
// player): the render world has one, and the last enabled LightComponent to
// sync drives it. The light travels along the object's +z.
#include "engine/base/MathTypes.h"
#include "engine/world/RenderComponent.h"

namespace engine {

class LightComponent : public RenderComponent {
public:
    float intensity = 1.f;
    Color color{1.f, 0.96f, 0.88f, 1.f};

    void Sync(RenderWorld& world) override;

protected:
    void CreateRenderObject(RenderWorld&) override {}
    void ReleaseRenderObject(RenderWorld& world) override;
    void SetVisible(bool visible) override;

private:
    bool shown_ = false;
};

}  // namespace engine
