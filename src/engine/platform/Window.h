#pragma once
// The window and its GL context (real), or a virtual screen (headless).
namespace engine {

class IWindow {
public:
    virtual ~IWindow() = default;
    // Pumps the platform's event queue; returns false once the user asked to quit.
    virtual bool PollEvents() = 0;
    // Shows the frame just rendered (no-op headless).
    virtual void Present() = 0;
    // Screen size in pixels (the virtual screen headless: 1280x720 by default).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool IsHeadless() const = 0;
};

}  // namespace engine
