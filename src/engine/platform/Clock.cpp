#include "engine/platform/Clock.h"

#include <chrono>
#include <thread>

namespace engine {
namespace {
using Steady = std::chrono::steady_clock;
// Taken during static initialisation, i.e. before main runs.
const Steady::time_point gProcessStart = Steady::now();
}  // namespace

double SecondsSinceProcessStart() {
    return std::chrono::duration<double>(Steady::now() - gProcessStart).count();
}

void SystemClock::SleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine
