/*
 * Accumulates steady-clock time over any number of start and stop spans. Finished spans are summed
 * in elapsed_, and the open span is added when Stop closes it or temporarily when a reading is
 * taken, so reading does not disturb the measurement.
 */
#pragma once
// Measures real elapsed time on the monotonic clock, unaffected by time scale
// or changes of the wall clock.
#include <chrono>
#include <cstdint>

namespace engine {

class Stopwatch {
public:
    using Clock = std::chrono::steady_clock;

    static Stopwatch StartNew() {
        Stopwatch s;
        s.Start();
        return s;
    }
    void Start() {
        // Starting twice keeps the first start time; overwriting it would lose the time already
        // running.
        if (!running_) {
            started_ = Clock::now();
            running_ = true;
        }
    }
    void Stop() {
        if (running_) {
            elapsed_ += Clock::now() - started_;
            running_ = false;
        }
    }
    void Reset() {
        elapsed_ = Clock::duration::zero();
        running_ = false;
    }
    void Restart() {
        Reset();
        Start();
    }
    bool IsRunning() const { return running_; }
    Clock::duration Elapsed() const { return running_ ? elapsed_ + (Clock::now() - started_) : elapsed_; }
    int64_t ElapsedMilliseconds() const {
        // The cast truncates, so 1.9 ms reads as 1.
        return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
    }
    double ElapsedSeconds() const { return std::chrono::duration<double>(Elapsed()).count(); }

private:
    Clock::time_point started_{};
    Clock::duration elapsed_{};
    bool running_ = false;
};

}  // namespace engine
