#pragma once
// The render world of the running game and the glue between scene objects and
// it. Render components (MeshRenderer, CameraComponent, ...) create their
// render objects here when their object is created, show or hide them as the
// object is activated, and remove them when it is destroyed; so a scene change
// drops exactly the render objects of the objects it destroyed, and kept
// objects keep theirs.
//
// Once per frame, after LateUpdate and before the renderer draws, Frame()
// copies every live component's pose into its render object and steps the
// particle systems and trails. The app gets that order by drawing through
// SyncedRenderer (below) in the Kernel: it calls Frame() and then the real
// renderer, so the loop itself needs no extra hook.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"

namespace engine {

class RenderComponent;

class RenderBridge {
public:
    static RenderBridge& Get();

    RenderWorld& World() { return *world_; }
    // Copies poses into the render objects, then steps particles and trails.
    void Frame(float dt, float unscaledDt);
    // Only the pose copy (tests, or a caller that steps the world itself).
    void SyncAll();
    // Drops every render object and forgets every component (tests, shutdown).
    // Components created before then no longer touch the world.
    void Reset();
    std::uint64_t Generation() const { return generation_; }
    std::size_t ComponentCount() const { return live_.size(); }

    // Used by RenderComponent.
    void Add(RenderComponent* c);
    void Remove(RenderComponent* c);

private:
    RenderBridge();
    std::unique_ptr<RenderWorld> world_;
    std::vector<RenderComponent*> live_;
    std::uint64_t generation_ = 1;
};

// Draws with `inner` after bringing the bridge's world up to date. Put it in
// Kernel().renderer so that App::StepFrame syncs right before drawing.
class SyncedRenderer : public IRenderer {
public:
    explicit SyncedRenderer(std::unique_ptr<IRenderer> inner) : inner_(std::move(inner)) {}
    void RenderFrame() override;
    bool IsHeadless() const override { return !inner_ || inner_->IsHeadless(); }
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) override;
    bool SaveScreenshot(const std::string& path) override;
    IRenderer* Inner() const { return inner_.get(); }

private:
    std::unique_ptr<IRenderer> inner_;
};

}  // namespace engine
