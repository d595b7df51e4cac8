#pragma once
// The desktop window: SDL2 video, a resizable window with an OpenGL 3.3 core
// context made current (vsync off: the app loop caps the frame rate). Its
// events feed the input (keys, mouse as finger 0, touches, controllers,
// accelerometer); closing the window ends the run.
#include <memory>
#include <string>

#include "engine/platform/Window.h"

namespace engine {

class IInput;
class SdlInputBridge;

class SdlWindow final : public IWindow {
public:
    struct Options {
        std::string title = "Skylance";
        int width = 1280, height = 720;  // window size in screen units
        int x = -1, y = -1;              // top-left corner on the desktop (-1: centred)
        bool fullscreen = false;
        bool hidden = false;  // for off-screen captures
    };

    // Null (and a log line) when SDL video, the window or the GL context fails;
    // the input must outlive the window.
    static std::unique_ptr<SdlWindow> Create(IInput& input, const Options& options);
    static std::unique_ptr<SdlWindow> Create(IInput& input) { return Create(input, Options{}); }
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool PollEvents() override;
    void Present() override;
    // The drawable size in pixels (larger than the window size on high-DPI screens).
    int Width() const override { return pixelW_; }
    int Height() const override { return pixelH_; }
    bool IsHeadless() const override { return false; }

    void SetFullscreen(bool on) override;
    bool IsFullscreen() const override;
    void SetWindowSize(int width, int height) override;

    void SetTitle(const std::string& title);
    // SDL_Window* and SDL_GLContext, for the renderer and screenshots.
    void* NativeWindow() const { return window_; }
    void* GLContext() const { return context_; }

private:
    SdlWindow(IInput& input, void* window, void* context);
    void UpdateSize();

    IInput& input_;
    void* window_;
    void* context_;
    std::unique_ptr<SdlInputBridge> bridge_;
    int windowW_ = 0, windowH_ = 0, pixelW_ = 0, pixelH_ = 0;
    bool quit_ = false;
    bool cursorVisible_ = true;
};

}  // namespace engine
