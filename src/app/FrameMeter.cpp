/*
 * Measures the CPU time of each frame and splits it into the renderer's share and the rest.
 * BeginFrame takes a stamp, TimedRenderer times the renderer it wraps, and EndFrame subtracts that
 * share and appends one sample to each series. Json condenses the series into means, percentiles
 * and maxima. BeginFrame and EndFrame must run on the same thread, because the clock they read is
 * per thread.
 */
#include "app/FrameMeter.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <numeric>

#include "engine/render/RenderWorld.h"

namespace {
double Mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}
// Nearest rank, with p from 0 to 1: for 21 values and p = 0.95, 19 + 0.5 truncates to index 19,
// the second largest. Takes a copy because nth_element reorders it.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}
double Max(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }
}  // namespace

// Time spent asleep or blocked does not count, nor does work done on other threads.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

void TimedRenderer::RenderFrame() {
    const double start = ThreadCpuMs();
    if (inner_) inner_->RenderFrame();
    lastMs_ = ThreadCpuMs() - start;
}

void FrameMeter::BeginFrame() {
    begin_ = ThreadCpuMs();
}

int FrameMeter::DrawCalls(const engine::FrameStats& s) {
    return s.meshes + s.particleSystems + s.trails + s.billboards + s.flares + s.blits + s.overlayBatches;
}

void FrameMeter::EndFrame(const engine::FrameStats& stats, double rendererMs, double processCpuMs) {
    const double ms = ThreadCpuMs() - begin_;
    const double sinceLast = lastProcessCpu_ < 0 ? 0.0 : processCpuMs - lastProcessCpu_;
    // The process figure is a running total, so it is stored even in warm-up frames; otherwise the
    // first measured frame would be charged for all of them.
    lastProcessCpu_ = processCpuMs;
    if (++seen_ <= WarmUpFrames) return;
    buildMs_.push_back(std::max(ms - rendererMs, 0.0));
    rendererMs_.push_back(rendererMs);
    processMs_.push_back(std::max(sinceLast, 0.0));
    drawCalls_.push_back(DrawCalls(stats));
    triangles_.push_back(double(stats.triangles));
    terrainTriangles_.push_back(double(stats.terrainTriangles));
    lastTriangles_ = stats.triangles;
    lastCameras_ = stats.cameras;
}

double FrameMeter::MeanBuildMs() const { return Mean(buildMs_); }
double FrameMeter::PercentileBuildMs(double p) const { return Percentile(buildMs_, p); }

std::string FrameMeter::Json() const {
    nlohmann::ordered_json j;
    // Summed frame by frame because percentiles of the two parts cannot be added. The series are
    // pushed together, so the indices match.
    std::vector<double> total(buildMs_.size());
    for (std::size_t i = 0; i < total.size(); ++i) total[i] = buildMs_[i] + rendererMs_[i];
    j["frames_measured"] = buildMs_.size();
    j["frame_build_ms"] = Mean(buildMs_);
    j["frame_build_ms_p95"] = Percentile(buildMs_, 0.95);
    j["frame_build_ms_max"] = Max(buildMs_);
    j["renderer_ms"] = Mean(rendererMs_);
    j["renderer_ms_p95"] = Percentile(rendererMs_, 0.95);
    j["frame_cpu_ms"] = Mean(total);
    j["frame_cpu_ms_p95"] = Percentile(total, 0.95);
    j["process_cpu_ms"] = Mean(processMs_);
    j["process_cpu_ms_p95"] = Percentile(processMs_, 0.95);
    j["draw_calls"] = drawCalls_.empty() ? 0 : drawCalls_.back();
    // Starting from 0LL keeps the sum in long long, so a long run does not overflow an int.
    j["draw_calls_mean"] = drawCalls_.empty() ? 0.0
                                               : double(std::accumulate(drawCalls_.begin(), drawCalls_.end(), 0LL)) /
                                                     double(drawCalls_.size());
    j["draw_calls_max"] = drawCalls_.empty() ? 0 : *std::max_element(drawCalls_.begin(), drawCalls_.end());
    j["cameras"] = lastCameras_;
    j["triangles"] = Mean(triangles_);
    j["terrain_triangles"] = Mean(terrainTriangles_);
    j["triangles_last"] = lastTriangles_;
    return j.dump();
}
