/*
 * Steps through a mission's task list as a small state machine. Step waits for the pilot, then
 * passes each task to BeginTask once and to RunTask on the following frames, until Next moves on
 * or Finish ends the mission. Resuming uses the same path: while beforeCheckPoint_ holds,
 * BeginTask completes tasks at once and applies only the effects later tasks depend on, such as
 * position and objective. Task time is kept in clock_, which restarts with each task.
 */
#include "missions/CareerRunner.h"

#include <cmath>

#include "services/TarvikDebug.h"

CareerRunner::CareerRunner(CareerMission mission, ICareerWorld& world, int resumeCheckPoint)
    : mission_(std::move(mission)), world_(world) {
    // A checkpoint the script does not contain comes back as 0, and the mission then starts from
    // the top with nothing skipped.
    resume_ = mission_.ResumeCheckPoint(resumeCheckPoint);
    checkPoint_ = resume_;
    beforeCheckPoint_ = resume_ > 0;
}

void CareerRunner::Finish(END_REASON reason) {
    // The first result stands. The flag is set before the world is told, so a call coming back
    // from End changes nothing.
    if (ended_) return;
    ended_ = true;
    outcome_ = reason;
    world_.End(reason);
}

void CareerRunner::Next() {
    ++index_;
    phase_ = Phase::Begin;
    clock_ = 0;
    group_ = -1;
}

void CareerRunner::Step(float dt) {
    if (ended_) return;
    if (!started_) {
        if (!world_.PilotReady()) return;
        clock_ += dt;
        if (clock_ < StartDelay) return;
        started_ = true;
        clock_ = 0;
        return;
    }
    // A task that finishes at once lets the next one begin in the same frame,
    // so a resume runs through the lines before its checkpoint without delay.
    for (int guard = 0; guard < 10000 && !ended_; ++guard) {
        // Next has zeroed the clock, so VictoryDelay counts from the end of the last task.
        if (index_ >= static_cast<int>(mission_.Tasks.size())) {
            clock_ += dt;
            if (clock_ >= VictoryDelay) Finish(END_REASON::Victory);
            return;
        }
        const CareerTask& t = mission_.Tasks[static_cast<std::size_t>(index_)];
        const int before = index_;
        if (phase_ == Phase::Begin) {
            if (world_.KillCameraShowing()) return;
            BeginTask(t);
            // BeginTask reports a task already done by moving index_; the loop then begins the
            // following one in this same frame.
            if (ended_ || index_ != before) continue;
            phase_ = Phase::Run;
            return;  // the task's clock starts with the next frame
        }
        RunTask(t, dt);
        return;
    }
}

void CareerRunner::BeginTask(const CareerTask& t) {
    clock_ = 0;
    switch (t.Command) {
        case CareerCommand::CHECKPOINT: {
            const bool wasBefore = beforeCheckPoint_;
            if (beforeCheckPoint_ && t.Number >= resume_) beforeCheckPoint_ = false;
            checkPoint_ = t.Number;
            world_.RestoreHealth();
            // The banner is for checkpoints newly reached. Resuming at 2, checkpoints 1 and 2 pass
            // silently and 3 shows it; in a fresh run checkpoint 1 stays silent because of the
            // number test.
            if (!wasBefore && t.Number >= 2) {
                world_.ShowCheckpoint();
                return;  // the banner's wait runs as this task
            }
            Next();
            return;
        }
        case CareerCommand::WAIT:
            if (beforeCheckPoint_) Next();
            return;
        case CareerCommand::DIALOG:
            if (beforeCheckPoint_) {
                // The objective still holds, so a resume knows what it is doing.
                if (!t.Objective.empty()) world_.SetObjective(t.Objective);
                Next();
                return;
            }
            world_.ShowDialog(t.Assistant, t.Message);
            return;
        case CareerCommand::MOVE:
            if (beforeCheckPoint_) {
                // Each skipped waypoint moves the player, so the last one before the checkpoint
                // decides where play resumes.
                world_.Teleport(t.WayPoint);
                Next();
                return;
            }
            if (!t.Objective.empty()) world_.SetObjective(t.Objective);
            world_.SetWayPoint(t.WayPoint, true);
            return;
        case CareerCommand::KILL:
        case CareerCommand::DEFEND: {
            const bool defend = t.Command == CareerCommand::DEFEND;
            if (beforeCheckPoint_) {
                // A defence with a skip time near zero is over almost at once and leaves its units
                // alive, so it serves to place friends. They are spawned on a resume too, or later
                // tasks would lack them.
                if (defend && std::fabs(t.SkipTime) < 0.2f) world_.SpawnFight(t, 0);
                Next();
                return;
            }
            if (!t.Objective.empty()) world_.SetObjective(t.Objective);
            group_ = world_.SpawnFight(t, defend ? 0 : 1);
            if (world_.GroupSize(group_) == 0) {
                // Nothing to fight (full slots, no batches): not a defeat.
                TarvikDebug::LogWarning("Career: line " + std::to_string(t.Line) + " spawned no unit; counted as done");
                Next();
            }
            return;
        }
    }
}

void CareerRunner::RunTask(const CareerTask& t, float dt) {
    clock_ += dt;
    switch (t.Command) {
        case CareerCommand::CHECKPOINT:
            if (clock_ >= CheckpointBanner) Next();
            return;
        case CareerCommand::WAIT:
            if (clock_ >= t.Seconds) Next();
            return;
        case CareerCommand::DIALOG:
            if (!world_.DialogOpen()) {
                if (!t.Objective.empty()) world_.SetObjective(t.Objective);
                Next();
            }
            return;
        default: break;
    }
    const bool defend = t.Command == CareerCommand::DEFEND;
    // A negative time means no limit. Running out of goal time loses a MOVE or KILL but completes
    // a DEFEND. It is tested before the skip time, so a KILL with goal 60 and skip 90 is lost just
    // after 60 seconds.
    if (t.GoalTime >= 0 && clock_ > t.GoalTime) {
        if (!defend) {
            if (t.Command == CareerCommand::MOVE) world_.SetWayPoint(t.WayPoint, false);
            Finish(END_REASON::Defeat);
            return;
        }
    } else if (t.SkipTime >= 0 && clock_ > t.SkipTime) {
        // Skipped: the units stay alive.
    } else if (t.Command == CareerCommand::MOVE) {
        if (!world_.WayPointReached(t.WayPoint)) return;
    } else if (t.Command == CareerCommand::KILL) {
        if (world_.GroupAlive(group_) > 0) return;
    } else {
        if (world_.GroupAlive(group_) == 0) {
            Finish(END_REASON::Defeat);
            return;
        }
        // With a skip time set, the defence lasts until that time even if no enemy is left;
        // without one, it ends when the enemies are gone.
        if (t.SkipTime >= 0 || world_.RemainingEnemies() > 0) return;
    }
    if (t.Command == CareerCommand::MOVE) world_.SetWayPoint(t.WayPoint, false);
    if (defend && t.ClearAfterCountdown) world_.RemoveGroup(group_);
    Next();
}
