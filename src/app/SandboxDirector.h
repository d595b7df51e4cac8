#pragma once
// The sandbox's director: starts the strike once everything exists, takes the
// desktop's camera and manoeuvre keys, and keeps a fingerprint of the player's
// trajectory (every physics step's position and rotation, bit for bit) so that
// two runs can be compared to the last bit.
#include <cstddef>
#include <cstdint>

#include "aircraft/CameraView.h"
#include "engine/scene/Component.h"

class SandboxDirector : public engine::Behaviour {
public:
    // The first view (PlayerPref: the stored choice).
    CameraView FirstView = CameraView::PlayerPref;

    static std::uint64_t TrajectoryHash();
    static long long TrajectorySteps();
    // Starts the fingerprint afresh; adds the player's state of one physics step to it (in a strike).
    static void ResetTrajectory();
    static void AddTrajectoryStep();
    // Positions and rotations of units found not finite, over the run.
    static long long NonFinite();

    void OnFirstRun() override;
    void Update() override;
    void FixedStep() override;
    // B: the spectator camera watches the next live ground unit (its turret at work) from behind it.
    void WatchNextGroundUnit();

private:
    std::size_t watched_ = static_cast<std::size_t>(-1);
};

// The same fingerprint for a mission run: every physics step of the player
// while the strike runs, so a replayed mission can be compared to the last bit.
class TrajectoryMeter : public engine::Behaviour {
public:
    void OnFirstRun() override { SandboxDirector::ResetTrajectory(); }
    void FixedStep() override { SandboxDirector::AddTrajectoryStep(); }
};
