#pragma once
// Picks the renderer for a run: the GL one in a window (it needs the
// platform's GL context current), the counting one headless.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class RenderWorld;

// Falls back to the headless renderer (and logs why) when GL cannot start.
std::unique_ptr<IRenderer> MakeRenderer(RenderWorld& world, bool headless, const std::string& shaderDir = {});

}  // namespace engine
