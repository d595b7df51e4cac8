#pragma once
// Draws the cameras of the current frame (OpenGL 3.3 core), or nothing (headless).
// Both renderers draw one RenderWorld and fill its FrameStats the same way.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void RenderFrame() = 0;
    virtual bool IsHeadless() const = 0;
    // The last frame's pixels, RGBA, top row first (empty headless).
    virtual std::vector<std::uint8_t> ReadPixels(int& width, int& height) {
        width = height = 0;
        return {};
    }
    // A PNG of the last frame; false (and a log line) when there is none.
    virtual bool SaveScreenshot(const std::string& path);
};

}  // namespace engine
