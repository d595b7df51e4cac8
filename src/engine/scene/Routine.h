#pragma once
// Timed sequences as C++20 coroutines. A behaviour method returning Routine may
// co_await the waits below; StartRoutine runs it at once up to its first wait.
//
//   engine::Routine Intro() {
//       co_await engine::WaitSeconds(2);            // scaled: frozen while paused
//       co_await engine::WaitUntil([&] { return ready; });
//       co_await Fade();                            // another Routine, run to its end
//   }
//   StartRoutine(Intro());
//
// Frame waits are resumed after Update (before LateUpdate); NextFixedStep after
// the trigger pass of the next fixed step. A routine ends when its host object is
// deactivated or destroyed, or when stopped by handle or by StopAllRoutines.
// Disabling the host behaviour (SetEnabled(false)) does not end it.
//
// Lifetime rules (C++, not a garbage collector):
// - A routine started on another host (other->StartRoutine(Salvo())) outlives the
//   object whose member function it runs; after a wait, check a Handle<> to that
//   object before touching it.
// - A lambda coroutine's captures live in the lambda object, not in the routine:
//   prefer member functions or functions taking parameters by value.
// - Stopping a routine destroys its frame at once (its locals' destructors run),
//   or right after it suspends when it stops itself.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

namespace detail {
enum class WaitKind { None, Frame, FixedStep, ScaledUntil, RealUntil, Predicate, Child };
struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
    std::uint64_t child = 0;
    std::uint64_t frame = 0;  // frame it began in: timed waits resume in a later frame
};
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::Wait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();  // logged; the routine ends
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over (to the scheduler).
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(h_); }

    // co_await on a Routine inside another one runs it as a child on the same host.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Waits this many seconds of scaled game time (frozen at time scale 0); like
// every wait it resumes in a later frame than the one it began in, even for 0.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of unscaled time (keeps running while paused).
struct WaitRealSeconds {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Resumes after the next fixed step (and its trigger pass).
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Goes on at once when the condition already holds, else checks it every frame.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

namespace detail {
// An operation is finished when IsDone() or Done() says so; one that also has
// Valid() and is not valid (nothing was sent) counts as finished.
template <class Op>
bool OperationFinished(const Op& op) {
    if constexpr (requires { op.Valid(); })
        if (!op.Valid()) return true;
    if constexpr (requires { op.IsDone(); })
        return op.IsDone();
    else
        return op.Done();
}
template <class Op>
concept Operation = requires(const Op& op) { op.IsDone(); } || requires(const Op& op) { op.Done(); };
}  // namespace detail

// Waits for an asynchronous operation: a scene load (shared_ptr<AsyncOperation>),
// an HTTP request handle, anything with IsDone() or Done(). Checked every frame;
// a null or invalid operation does not wait.
template <detail::Operation Op>
WaitUntil Await(std::shared_ptr<Op> op) {
    return WaitUntil([op] { return !op || detail::OperationFinished(*op); });
}
template <detail::Operation Op>
WaitUntil Await(Op op) {
    return WaitUntil([op = std::move(op)] { return detail::OperationFinished(op); });
}

// Identifies a started routine; stale handles are harmless.
struct RoutineHandle {
    std::uint64_t id = 0;
    bool IsRunning() const;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
