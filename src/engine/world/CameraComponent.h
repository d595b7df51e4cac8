#pragma once
// A render-world camera at its object's pose.
#include <cstdint>

#include "engine/render/Camera.h"
#include "engine/world/RenderComponent.h"

namespace engine {

class CameraComponent : public RenderComponent {
public:
    float fieldOfView = 60.f;
    float nearClip = 0.3f;
    float farClip = 1000.f;
    int cullingMask = -1;  // bit n draws layer n; -1 draws everything
    float depth = 0.f;

    Camera* GetCamera() const { return Attached() ? camera_ : nullptr; }
    void Sync(RenderWorld& world) override;

protected:
    void CreateRenderObject(RenderWorld& world) override;
    void ReleaseRenderObject(RenderWorld& world) override;
    void SetVisible(bool visible) override;

private:
    Camera* camera_ = nullptr;
};

}  // namespace engine
