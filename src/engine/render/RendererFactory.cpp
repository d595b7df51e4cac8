/*
 * Hands out the GL renderer once its Init succeeds; a headless run or a failed Init gets the
 * headless one, so the result is never null.
 */
#include "engine/render/RendererFactory.h"

#include "engine/base/Log.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessRenderer.h"

namespace engine {

std::unique_ptr<IRenderer> MakeRenderer(RenderWorld& world, bool headless, const std::string& shaderDir) {
    if (!headless) {
        auto gl = std::make_unique<GLRenderer>(world, shaderDir);
        if (gl->Init()) return gl;
        Log::Error("The GL renderer did not start; drawing nothing");
    }
    return std::make_unique<HeadlessRenderer>(world);
}

}  // namespace engine
