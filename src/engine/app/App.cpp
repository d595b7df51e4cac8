/*
 * Runs the game loop: Run and RunFor take a frame length from NextDelta and pass it to StepFrame,
 * which advances time, lets FixedSteps use up the accumulated scaled time, then updates, renders
 * and presents. World::EndPhase closes each world stage before the next one starts. The quit flag
 * belongs to the process, not to one App, and the loops test it between frames, so a frame that
 * has begun is finished.
 */
#include "engine/app/App.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <thread>

#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
std::atomic<bool> gQuit{false};

// Logs an exception from the wrapped call and lets the frame go on. The world's own stages are
// called without it, so what they throw leaves StepFrame.
template <class F>
void Border(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("App: ") + what + " failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("App: ") + what + " failed");
    }
}
}  // namespace

App::App(AppConfig config) : config_(config) {
    // With a cap of 0, FixedSteps would drop its whole backlog without running a step.
    if (config_.maxStepsPerFrame < 1) config_.maxStepsPerFrame = 1;
    // The negated test also catches NaN, which a plain <= 0 would let through.
    if (!(config_.headlessFrameDelta > 0)) config_.headlessFrameDelta = 1.0 / 60.0;
    Time::SetClock(Kernel().clock);
}

void App::RequestQuit() { gQuit = true; }
bool App::QuitRequested() { return gQuit; }
void App::ClearQuit() { gQuit = false; }

bool App::Headless() const {
    const Services& k = Kernel();
    return k.headless || !k.window || k.window->IsHeadless();
}

double App::GameTime() const { return Time::Now(); }
double App::UnscaledGameTime() const { return Time::UnscaledTime(); }

void App::FixedSteps() {
    World& world = World::Get();
    int steps = 0;
    // The accumulator is compared with a small tolerance so that 0.02-second steps
    // summed from 1/60-second frames do not lose a step to rounding.
    while (accumulator_ + 1e-9 >= Time::FixedDelta()) {
        if (steps == config_.maxStepsPerFrame) {
            // Example with steps of 0.02 and a cap of 8: a backlog of 0.51 runs 8 steps, leaving
            // 0.35; 17 steps are counted as dropped and about 0.01 is kept, so the phase within a
            // step survives.
            dropped_ += static_cast<std::uint64_t>(accumulator_ / Time::FixedDelta());
            accumulator_ = std::fmod(accumulator_, static_cast<double>(Time::FixedDelta()));
            break;
        }
        double dt = Time::FixedDelta();
        // Because of the tolerance this can end a hair below zero; the tiny debt carries over to
        // the next frame.
        accumulator_ -= dt;
        Time::BeginFixedStep();
        world.RunFixedStep();
        world.EndPhase();
        if (triggerPass) Border("trigger pass", [&] { triggerPass(dt); });
        world.EndPhase();
        world.ResumeFixedRoutines();
        world.EndPhase();
        Time::EndFixedStep();
        ++steps;
        ++steps_;
    }
}

void App::StepFrame(double unscaledDelta) {
    Services& k = Kernel();
    World& world = World::Get();
    Time::SetClock(k.clock);  // the Kernel may have been filled after the App was made
    if (onFrameStart) Border("frame start hook", onFrameStart);
    // Closing the window only raises the flag; the rest of this frame still runs.
    if (k.window && !k.window->PollEvents()) RequestQuit();
    if (k.input) k.input->NoteFrameDelta(unscaledDelta);
    float scaled = Time::BeginFrame(unscaledDelta);
    if (k.input) Border("input", [&] { k.input->BeginFrame(Time::Now()); });
    SceneManager::Tick();
    accumulator_ += scaled;
    FixedSteps();
    world.RunUpdate();
    world.EndPhase();
    world.RunTimers();
    world.EndPhase();
    world.ResumeFrameRoutines();
    world.EndPhase();
    world.RunLateUpdate();
    world.EndPhase();
    if (k.renderer) Border("render", [&] { k.renderer->RenderFrame(); });
    if (onRendered) Border("rendered hook", onRendered);
    if (k.window) k.window->Present();
    // Takes the unscaled delta, so sounds keep advancing while the time scale is 0.
    if (k.audio) Border("audio", [&] { k.audio->Update(Time::UnscaledDelta()); });
    // Counted before the end hook, which therefore sees this frame included, while the start and
    // rendered hooks do not.
    ++frames_;
    if (onFrameEnd) Border("frame end hook", onFrameEnd);
}

double App::NextDelta() {
    IClock* clock = Kernel().clock;
    if (Headless() && config_.paceHeadless) {
        // The game's deltas stay fixed; only the wall clock is waited for (the
        // headless Kernel clock is a simulated one, so the platform's is used).
        using Wall = std::chrono::steady_clock;
        const double now = std::chrono::duration<double>(Wall::now().time_since_epoch()).count();
        if (lastFrameStart_ < 0) lastFrameStart_ = now;
        const double target = lastFrameStart_ + config_.headlessFrameDelta;
        if (now < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - now));
        // A frame that ran late does not shorten the following ones below real time.
        lastFrameStart_ = std::max(target, now - config_.maxMeasuredDelta);
        return config_.headlessFrameDelta;
    }
    // A recording replayed without a window keeps the recorded run's frames.
    if (double recorded = 0; Headless() && Kernel().input && Kernel().input->ReplayFrameDelta(recorded))
        return recorded;
    if (Headless()) return config_.headlessFrameDelta;
    if (!clock) return config_.headlessFrameDelta;
    double now = clock->Seconds();
    if (lastFrameStart_ >= 0 && config_.frameCap > 0) {
        double target = lastFrameStart_ + 1.0 / config_.frameCap;
        if (now < target) {
            clock->SleepFor(target - now);
            // Read again because a sleep may overshoot, and the delta must cover the time that
            // really passed.
            now = clock->Seconds();
        }
    }
    // The first frame has no predecessor to measure from, so it gets the nominal length, 1/60 s
    // when uncapped.
    double dt = lastFrameStart_ < 0 ? 1.0 / (config_.frameCap > 0 ? config_.frameCap : 60) : now - lastFrameStart_;
    lastFrameStart_ = now;
    // The start time is already stored, so the excess is lost rather than carried over: a 2 s
    // stall counts as 0.25 s by default.
    if (dt > config_.maxMeasuredDelta) dt = config_.maxMeasuredDelta;
    return dt;
}

void App::RunFor(double unscaledSeconds) {
    // The tolerance in the loop below avoids an extra frame when the summed deltas land just short
    // of the end.
    double end = Time::UnscaledTime() + unscaledSeconds;
    while (!QuitRequested() && Time::UnscaledTime() + 1e-9 < end) StepFrame(NextDelta());
}

void App::Run() {
    while (!QuitRequested()) StepFrame(NextDelta());
    Shutdown();
}

void App::Shutdown() {
    if (shutDown_) return;
    // Set before the call, so a quit handler that calls Shutdown again returns at once.
    shutDown_ = true;
    World::Get().SendQuit();
}

}  // namespace engine
