#pragma once
// Draws a RenderWorld with OpenGL 3.3 core (through libepoxy). The window and
// its current context belong to the platform layer; this only draws into the
// default framebuffer (sized as the world's screen) and render targets.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class RenderWorld;

class GLRenderer : public IRenderer {
public:
    // shaderDir: folder with the .vert/.frag files; empty looks for
    // $SKYLANCE_DATA_DIR/shaders, ./data/shaders and the source tree's data/shaders.
    explicit GLRenderer(RenderWorld& world, std::string shaderDir = {});
    ~GLRenderer() override;

    // Needs the GL context current. False (logged) when GL is older than 3.3.
    bool Init();
    void RenderFrame() override;
    bool IsHeadless() const override { return false; }
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) override;
    // Frees every GPU object (call with the context still current).
    void Shutdown();
    const std::string& ShaderDirectory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
