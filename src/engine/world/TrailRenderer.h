#pragma once
// A render-world trail whose head follows its object (wing-tip and missile
// trails). Hiding the object stops laying points and clears the ribbon, so a
// reused object does not draw a streak from where it was before.
#include <string>

#include "engine/render/Trail.h"
#include "engine/world/RenderComponent.h"

namespace engine {

class TrailRenderer : public RenderComponent {
public:
    float time = 1.f;
    float startWidth = 0.3f;
    float endWidth = 0.f;
    Color startColor{1.f, 1.f, 1.f, 0.6f};
    Color endColor{1.f, 1.f, 1.f, 0.f};
    float minVertexDistance = 0.5f;
    std::string material;  // a MeshLibrary name; empty: the default additive look
    int layer = 0;

    void Clear();
    void SetEmitting(bool on);
    bool Emitting() const;
    Trail* GetTrail() const { return Attached() ? trail_ : nullptr; }
    void Sync(RenderWorld& world) override;

protected:
    void CreateRenderObject(RenderWorld& world) override;
    void ReleaseRenderObject(RenderWorld& world) override;
    void SetVisible(bool visible) override;

private:
    Trail* trail_ = nullptr;
    bool emitting_ = true;
};

}  // namespace engine
