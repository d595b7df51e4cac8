#pragma once
// Draws the cameras of the current frame (OpenGL 3.3 core), or nothing (headless).
namespace engine {

class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void RenderFrame() = 0;
    virtual bool IsHeadless() const = 0;
};

}  // namespace engine
