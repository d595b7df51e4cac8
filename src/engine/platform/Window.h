#pragma once
// The window and its GL context (real), or a virtual screen (headless).
// Screen coordinates are pixels with the origin bottom-left and y up.
namespace engine {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };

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

    // The part of the screen free of notches and rounded corners: all of it on desktop.
    virtual ScreenRect SafeArea() const { return {0, 0, Width(), Height()}; }
    // A desktop screen counts as landscape with the left side down.
    virtual ScreenOrientation Orientation() const {
        return Width() >= Height() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    }
    bool IsLandscape() const { return Orientation() != ScreenOrientation::Portrait; }
    // The size the 3D scene is rendered at (the stored "Resolution" setting);
    // the renderer scales it to the screen. Screen and touch coordinates stay
    // in screen pixels. 0 x 0 (the default) means the screen size.
    void SetRenderResolution(int width, int height) {
        renderW_ = width > 0 ? width : 0;
        renderH_ = height > 0 ? height : 0;
    }
    int RenderWidth() const { return renderW_ > 0 ? renderW_ : Width(); }
    int RenderHeight() const { return renderH_ > 0 ? renderH_ : Height(); }
    // The desktop's window mode: full screen (the desktop's size) or a window
    // of the given size in screen units. No-ops headless.
    virtual void SetFullscreen(bool /*on*/) {}
    virtual bool IsFullscreen() const { return false; }
    virtual void SetWindowSize(int /*width*/, int /*height*/) {}
    float Aspect() const { return Height() > 0 ? float(Width()) / float(Height()) : 1.f; }

private:
    int renderW_ = 0, renderH_ = 0;
};

}  // namespace engine
