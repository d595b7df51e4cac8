/*
 * Keeps the scaled, unscaled and fixed clocks as running sums in one static state. The app loop
 * calls BeginFrame to advance the first two, and brackets a fixed step with BeginFixedStep and
 * EndFixedStep, between which Now and Delta answer with the fixed values. Setters replace or
 * ignore unusable input, so the sums stay finite.
 */
#include "engine/scene/Time.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"

namespace engine {

namespace {
struct State {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    float delta = 0, unscaledDelta = 0, smoothDelta = 0;
    float fixedDelta = 0.02f, scale = 1.f, maxDelta = 1.f / 3.f;
    std::uint64_t frames = 0, steps = 0;
    bool inFixed = false;
    IClock* clock = nullptr;
};
State& S() {
    static State s;
    return s;
}
const auto kProcessStart = std::chrono::steady_clock::now();
constexpr float kMinFixedDelta = 0.0001f;
}  // namespace

double Time::Now() { return S().inFixed ? S().fixedTime : S().time; }
float Time::Delta() { return S().inFixed ? S().fixedDelta : S().delta; }
double Time::UnscaledTime() { return S().unscaledTime; }
float Time::UnscaledDelta() { return S().unscaledDelta; }
double Time::FixedTime() { return S().fixedTime; }
float Time::FixedDelta() { return S().fixedDelta; }
float Time::Scale() { return S().scale; }
float Time::SmoothDelta() { return S().smoothDelta; }
std::uint64_t Time::FrameCount() { return S().frames; }
std::uint64_t Time::FixedStepCount() { return S().steps; }
bool Time::InFixedStep() { return S().inFixed; }
float Time::MaximumDelta() { return S().maxDelta; }

void Time::SetFixedDelta(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) {
        // A broken value is a bug worth one line; the same bug every step is not.
        static bool reported = false;
        if (!reported) Log::Warning("Time: fixed delta " + std::to_string(seconds) + " refused, using 0.0001");
        reported = true;
        seconds = kMinFixedDelta;
    }
    // 0.02 x time scale at scale 0 is an ordinary zero: quietly raised to the floor.
    S().fixedDelta = std::max(seconds, kMinFixedDelta);
}

void Time::SetScale(float scale) {
    // Negating >= also catches NaN, for which any comparison is false.
    if (!(scale >= 0.f) || !std::isfinite(scale)) {
        Log::Warning("Time: time scale " + std::to_string(scale) + " refused, using 0");
        scale = 0.f;
    }
    S().scale = scale;
}

void Time::SetMaximumDelta(float seconds) {
    if (seconds > 0.f && std::isfinite(seconds)) S().maxDelta = seconds;
}

double Time::RealSinceStartup() {
    if (S().clock) return S().clock->Seconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
}

void Time::SetClock(IClock* clock) { S().clock = clock; }

float Time::BeginFrame(double unscaledDelta) {
    State& s = S();
    // A negative or NaN length becomes a frame of zero seconds, which still counts as a frame.
    if (!(unscaledDelta >= 0.0) || !std::isfinite(unscaledDelta)) unscaledDelta = 0.0;
    s.unscaledDelta = static_cast<float>(unscaledDelta);
    s.unscaledTime += unscaledDelta;
    // The cap comes before the scale and leaves unscaled time alone. With a maximum of 1/3 and
    // scale 0.5, a 2 s hitch adds 2 s unscaled but about 0.167 s scaled.
    double scaled = std::min<double>(unscaledDelta, s.maxDelta) * s.scale;
    s.delta = static_cast<float>(scaled);
    s.time += scaled;
    // Moves a fifth of the way to the new delta: 0.020 followed by 0.030 gives 0.022. The first
    // frame is copied so the average need not climb from zero.
    s.smoothDelta = s.frames == 0 ? s.delta : s.smoothDelta + (s.delta - s.smoothDelta) * 0.2f;
    ++s.frames;
    return s.delta;
}

void Time::BeginFixedStep() {
    // Time moves before the step's hooks run, so with the default delta the first step sees 0.02,
    // not 0.
    S().fixedTime += S().fixedDelta;
    ++S().steps;
    S().inFixed = true;
}

void Time::EndFixedStep() { S().inFixed = false; }

void Time::Reset() {
    // The installed clock survives; scale, fixed delta and maximum delta return to their defaults.
    IClock* clock = S().clock;
    S() = State{};
    S().clock = clock;
}

}  // namespace engine
