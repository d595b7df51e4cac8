#pragma once
// A virtual screen for headless runs: a size and nothing else (no SDL at all).
#include "engine/platform/Window.h"

namespace engine {

class HeadlessWindow final : public IWindow {
public:
    explicit HeadlessWindow(int width = 1280, int height = 720) { SetSize(width, height); }

    bool PollEvents() override { return !closed_; }
    void Present() override { ++presented_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool IsHeadless() const override { return true; }

    // Sizes below 1 pixel are raised to 1.
    void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }
    // Makes the next PollEvents report a quit, as closing a window would.
    void Close() { closed_ = true; }
    long PresentedFrames() const { return presented_; }

private:
    int width_ = 1280, height_ = 720;
    bool closed_ = false;
    long presented_ = 0;
};

}  // namespace engine
