#pragma once
// A clock that only moves when told to: deterministic tests and headless runs.
// SleepFor advances it instead of waiting.
#include "engine/platform/Clock.h"

namespace engine {

class ManualClock final : public IClock {
public:
    double Seconds() const override { return now_; }
    void SleepFor(double seconds) override {
        if (seconds > 0) now_ += seconds;
    }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

}  // namespace engine
