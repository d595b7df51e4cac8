#pragma once
// A lens flare at its object (a point source) or, when directional, along the
// object's +z from infinitely far away (the sun's flare).
#include "engine/render/RenderObjects.h"
#include "engine/world/RenderComponent.h"

namespace engine {

class LensFlareComponent : public RenderComponent {
public:
    float brightness = 1.f;
    Color color{1.f, 0.95f, 0.8f, 1.f};
    bool directional = false;
    int layer = 0;

    LensFlare* Flare() const { return Attached() ? flare_ : nullptr; }
    void Sync(RenderWorld& world) override;

protected:
    void CreateRenderObject(RenderWorld& world) override;
    void ReleaseRenderObject(RenderWorld& world) override;
    void SetVisible(bool visible) override;

private:
    LensFlare* flare_ = nullptr;
};

}  // namespace engine
