#pragma once
// Measures what a frame costs on the main thread's CPU clock, from the start
// of the frame to the end of its drawing (not the wait for the display):
//   frame_build_ms  the game and engine: fixed steps, updates, late updates,
//                   the render sync and everything else outside the renderer;
//   renderer_ms     inside the GL renderer: draw lists and the GL calls, which
//                   with a software driver include its vertex stage;
//   frame_cpu_ms    both.
// Beside them the process's CPU time from one frame's end to the next
// (process_cpu_ms: every thread, so a software driver's rasteriser threads
// too), the draw calls the renderer made and the triangles it drew (all, and
// the terrain's). The first frames (shader and texture
// uploads) are left out. Its summary is the run report's "render" member.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {
struct FrameStats;
}

// The main thread's CPU time in milliseconds.
double ThreadCpuMs();

// Times the renderer it wraps (its RenderFrame) on the main thread's CPU clock.
class TimedRenderer : public engine::IRenderer {
public:
    explicit TimedRenderer(std::unique_ptr<engine::IRenderer> inner) : inner_(std::move(inner)) {}
    void RenderFrame() override;
    bool IsHeadless() const override { return !inner_ || inner_->IsHeadless(); }
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) override { return inner_->ReadPixels(width, height); }
    bool SaveScreenshot(const std::string& path) override { return inner_->SaveScreenshot(path); }
    // CPU milliseconds of the last RenderFrame.
    double LastMs() const { return lastMs_; }

private:
    std::unique_ptr<engine::IRenderer> inner_;
    double lastMs_ = 0;
};

class FrameMeter {
public:
    static constexpr int WarmUpFrames = 30;

    void BeginFrame();
    // rendererMs: the part of the frame spent in the renderer.
    // processCpuMs: the process's CPU clock now (all threads).
    void EndFrame(const engine::FrameStats& stats, double rendererMs, double processCpuMs);

    // Draw calls of one frame: meshes, particle systems, trails, billboards,
    // flares, blits and the 2D overlay's batches.
    static int DrawCalls(const engine::FrameStats& stats);

    std::size_t Measured() const { return buildMs_.size(); }
    // Of the game and engine's part (frame_build_ms).
    double MeanBuildMs() const;
    double PercentileBuildMs(double p) const;
    std::string Json() const;

private:
    double begin_ = 0;
    int seen_ = 0;
    std::vector<double> buildMs_, rendererMs_, processMs_;
    std::vector<int> drawCalls_;
    std::vector<double> triangles_, terrainTriangles_;
    double lastProcessCpu_ = -1;
    std::size_t lastTriangles_ = 0;
    int lastCameras_ = 0;
};
