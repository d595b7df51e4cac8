#pragma once
// Game clocks. Scaled time follows the time scale (0 = paused); unscaled time
// advances by the real frame delta (the fixed headless frame delta when
// headless); real time comes from the platform clock and ignores everything.
// Inside a fixed step Now() and Delta() are the step's values.
#include <cstdint>

namespace engine {

class IClock;

class Time {
public:
    // Scaled game time in seconds; inside a fixed step, the step's time.
    static double Now();
    // Scaled frame delta; inside a fixed step, the fixed delta.
    static float Delta();
    static double UnscaledTime();
    static float UnscaledDelta();
    static double FixedTime();
    static float FixedDelta();
    // Settable at run time; values below 0.0001 s (zero included) become 0.0001, so
    // the step loop can never spin; negative or NaN values are also logged (once).
    static void SetFixedDelta(float seconds);
    static float Scale();
    // Negative or non-finite scales are refused (logged) and 0 is used.
    static void SetScale(float scale);
    // Frame delta smoothed over the last frames (scaled).
    static float SmoothDelta();
    // Seconds since process start from the platform clock (ignores scale and pauses).
    static double RealSinceStartup();
    static std::uint64_t FrameCount();
    // Fixed steps run so far.
    static std::uint64_t FixedStepCount();
    static bool InFixedStep();
    // The longest scaled delta one frame may add to the step accumulator.
    static float MaximumDelta();
    static void SetMaximumDelta(float seconds);

    // ---- driven by the app loop ----
    static void SetClock(IClock* clock);
    // Starts a frame of the given real length; returns the scaled delta.
    static float BeginFrame(double unscaledDelta);
    static void BeginFixedStep();  // advances fixed time by one step
    static void EndFixedStep();
    // Back to the start state (tests).
    static void Reset();
};

}  // namespace engine
