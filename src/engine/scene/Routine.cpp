/*
 * Connects coroutines to the scheduler in World. The awaiters resume nothing themselves: each
 * writes a Wait into the promise of the suspended routine, saying what to wait for and in which
 * frame it began. Routine owns its coroutine frame until Release hands it over.
 */
#include "engine/scene/Routine.h"

#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace engine {

// Rethrows the active exception to learn its type; swallowing it here keeps it from reaching
// whoever resumed the routine.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Scene: a routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("Scene: a routine ended with an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    // Without this test, self-assignment would destroy the frame it is meant to keep.
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

// Release gives the child's frame to World, so this Routine is empty afterwards.
bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    std::uint64_t child = World::Get().StartChildRoutine(World::Get().CurrentRoutine(), Release());
    if (child == 0) return false;  // finished at once: go on without a frame's delay
    parent.promise().wait = {detail::WaitKind::Child, 0, {}, child, Time::FrameCount()};
    return true;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {detail::WaitKind::ScaledUntil, Time::Now() + seconds, {}, 0, Time::FrameCount()};
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {detail::WaitKind::RealUntil, Time::UnscaledTime() + seconds, {}, 0, Time::FrameCount()};
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {detail::WaitKind::Frame, 0, {}, 0, Time::FrameCount()};
}

void NextFixedStep::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // Here until holds the current step count, not a time.
    h.promise().wait = {detail::WaitKind::FixedStep, double(Time::FixedStepCount()), {}, 0, Time::FrameCount()};
}

// An empty condition counts as met, so it is never called.
bool WaitUntil::await_ready() const { return !condition || condition(); }

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {detail::WaitKind::Predicate, 0, condition, 0, Time::FrameCount()};
}

bool RoutineHandle::IsRunning() const { return World::Get().RoutineRunning(id); }

}  // namespace engine
