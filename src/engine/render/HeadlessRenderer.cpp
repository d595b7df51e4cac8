/*
 * Runs a frame without drawing: it gathers the cull set once, then builds and counts a draw list
 * per camera, and finally builds the overlay.
 */
#include "engine/render/HeadlessRenderer.h"

#include "engine/render/DrawList.h"

namespace engine {

HeadlessRenderer::HeadlessRenderer(RenderWorld& world) : world_(world) {}

void HeadlessRenderer::RenderFrame() {
    // Cleared first, so the numbers describe this frame alone.
    world_.Stats() = {};
    GatherCullSet(world_, cullSet_);
    for (Camera* cam : world_.CamerasByDepth()) {
        BuildDrawList(world_, cullSet_, *cam, list_);
        CountDrawList(list_, world_.Stats());
        if (cam->onRenderImage) {
            // Borrowed only for the callback, which must not rely on it afterwards.
            TexturePtr src = world_.GetTemporary(static_cast<int>(cam->PixelWidth()), static_cast<int>(cam->PixelHeight()));
            cam->onRenderImage(src, cam->target);
            world_.ReleaseTemporary(src);
        }
    }
    world_.overlay.Build();
    // Read after Build, which prepares the batches.
    world_.Stats().overlayBatches = static_cast<int>(world_.overlay.Batches().size());
    world_.Stats().overlayTriangles = world_.overlay.TriangleCount();
}

}  // namespace engine
