#pragma once
// One physics step as the benchmarks time it: the world's fixed step and the
// routines waiting on it, without the app's frame loop around them.
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace bench {
inline void PhysicsStep() {
    engine::Time::BeginFixedStep();
    engine::World::Get().RunFixedStep();
    engine::Time::EndFixedStep();
    engine::World::Get().ResumeFixedRoutines();
    engine::World::Get().EndPhase();
}
}  // namespace bench
