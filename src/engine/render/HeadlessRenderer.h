#pragma once
// The renderer of headless runs and tests: the same per-camera culling and
// image-effect calls as the GL renderer, counted in the world's FrameStats,
// with no GL at all.
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

class HeadlessRenderer : public IRenderer {
public:
    explicit HeadlessRenderer(RenderWorld& world);
    void RenderFrame() override;
    bool IsHeadless() const override { return true; }

private:
    RenderWorld& world_;
    CullSet cullSet_;  // gathered once a frame for every camera
    DrawList list_;
};

}  // namespace engine
