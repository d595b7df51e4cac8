#pragma once
// Base of the components that own something in the bridge's render world.
// The render object exists from OnCreate to OnDestroy, is visible while the
// component is active and enabled, and follows the transform once per frame
// (RenderBridge::Frame). Copies made by Instantiate start without one and make
// their own when created.
#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {

class RenderWorld;

class RenderComponent : public Behaviour {
public:
    RenderComponent() = default;
    RenderComponent(const RenderComponent& o) : Behaviour(o) {}
    RenderComponent& operator=(const RenderComponent&) = delete;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Copies the transform into the render object (called by the bridge).
    virtual void Sync(RenderWorld& world) = 0;
    // True while the render object lives in the current bridge world.
    bool Attached() const;

protected:
    virtual void CreateRenderObject(RenderWorld& world) = 0;
    virtual void ReleaseRenderObject(RenderWorld& world) = 0;
    virtual void SetVisible(bool visible) = 0;

private:
    friend class RenderBridge;
    std::uint64_t generation_ = 0;
    std::size_t bridgeIndex_ = 0;
};

}  // namespace engine
