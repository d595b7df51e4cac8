#pragma once
// The main loop. One frame:
//   poll window events -> input BeginFrame -> scene loads advance ->
//   fixed steps (0..maxStepsPerFrame; each: FixedStep, triggerPass(dt),
//   NextFixedStep routines) -> Update -> destroy timers and delayed calls ->
//   frame routines -> LateUpdate -> render -> present -> audio update.
// Fixed steps run on an accumulator of scaled time, so time scale 0 stops them
// and a step of 0.02 at scale 3 runs 150 steps per real second. When a frame
// would need more than maxStepsPerFrame steps the rest of the backlog is dropped.
//
// Windowed (a non-headless window in the Kernel): frames are capped at 60 per
// second by sleeping on the Kernel clock, and the frame delta is measured.
// Headless: every frame lasts headlessFrameDelta (1/60 s) and nothing sleeps,
// unless paceHeadless: then each frame also waits on the Kernel clock until
// its length has passed (runs that talk to a real server in real time keep
// the same game steps).
// Missing services (nullptr in the Kernel) are skipped.
#include <cstdint>
#include <functional>

namespace engine {

struct AppConfig {
    double headlessFrameDelta = 1.0 / 60.0;
    int frameCap = 60;             // windowed frames per second (0 = uncapped)
    int maxStepsPerFrame = 8;
    double maxMeasuredDelta = 0.25;  // a stalled window frame counts as at most this
    bool paceHeadless = false;
};

class App {
public:
    explicit App(AppConfig config = {});

    // Runs after each fixed step (the physics glue fills it with the trigger pass).
    std::function<void(double fixedDelta)> triggerPass;
    // Called at the start and end of every frame (run report, scripted input).
    std::function<void()> onFrameStart;
    std::function<void()> onFrameEnd;
    // Runs after the frame is rendered and before it is presented: the only
    // moment the back buffer can still be read (screenshots).
    std::function<void()> onRendered;

    // One frame of unscaledDelta real seconds (tests drive the loop with this).
    void StepFrame(double unscaledDelta);
    // Frames until unscaledSeconds of unscaled game time have passed or a quit was
    // asked. Unscaled, so a paused game (time scale 0) still ends its run.
    void RunFor(double unscaledSeconds);
    // Frames until a quit was asked or the window closed; then Shutdown().
    void Run();
    // OnQuit on every behaviour (once).
    void Shutdown();

    // Asks the running loop to stop after the current frame (any thread of the game).
    static void RequestQuit();
    static bool QuitRequested();
    static void ClearQuit();

    bool Headless() const;
    std::uint64_t Frames() const { return frames_; }
    std::uint64_t Steps() const { return steps_; }
    std::uint64_t DroppedSteps() const { return dropped_; }
    double GameTime() const;          // scaled
    double UnscaledGameTime() const;  // unscaled
    const AppConfig& Config() const { return config_; }
    AppConfig& Config() { return config_; }

private:
    double NextDelta();
    void FixedSteps();

    AppConfig config_;
    double accumulator_ = 0.0;
    double lastFrameStart_ = -1.0;
    std::uint64_t frames_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t dropped_ = 0;
    bool shutDown_ = false;
};

}  // namespace engine
