#include "engine/platform/Clock.h"

#include <chrono>
#include <thread>

namespace engine {
namespace {
using Steady = std::chrono::steady_clock;
// A function-local static, so that a reader in another static initialiser
// cannot see it unset; the line below it takes the reading before main runs.
Steady::time_point ProcessStart() {
    static const Steady::time_point start = Steady::now();
    return start;
}
const Steady::time_point gTakenEarly = ProcessStart();
}  // namespace

double SecondsSinceProcessStart() {
    return std::chrono::duration<double>(Steady::now() - ProcessStart()).count();
}

void SystemClock::SleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine
