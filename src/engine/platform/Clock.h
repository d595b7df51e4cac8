#pragma once
// Real time, monotonic, counted from process start; ignores time scale and
// keeps counting while the game is in the background.
namespace engine {

class IClock {
public:
    virtual ~IClock() = default;
    virtual double Seconds() const = 0;
    // Waits (real clock) or returns at once (headless, which runs as fast as it can).
    virtual void SleepFor(double seconds) = 0;
};

// Seconds of the monotonic clock since the process started (both clocks read it).
double SecondsSinceProcessStart();

class SystemClock : public IClock {
public:
    double Seconds() const override { return SecondsSinceProcessStart(); }
    void SleepFor(double seconds) override;
};

class HeadlessClock : public IClock {
public:
    double Seconds() const override { return SecondsSinceProcessStart(); }
    void SleepFor(double) override {}
};

}  // namespace engine
