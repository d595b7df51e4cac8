#pragma once
// Plays a career mission's typed tasks one after another, a frame at a time,
// in the world the mission manager gives it (ICareerWorld): waits, dialogues,
// waypoints, fights and checkpoints, with their time-outs and skips, and the
// victory one second after the last line. Frame-stepped (not a timed
// sequence) so that its rules can be driven step by step without a scene.
#include <string>

#include "core/EndReason.h"
#include "engine/base/MathTypes.h"
#include "missions/CareerScript.h"

class ICareerWorld {
public:
    virtual ~ICareerWorld() = default;
    virtual bool PilotReady() = 0;
    virtual void ShowDialog(ASSISTANT assistant, const std::string& message) = 0;
    virtual bool DialogOpen() = 0;
    virtual void SetObjective(const std::string& objective) = 0;
    virtual void ShowCheckpoint() {}
    virtual void RestoreHealth() = 0;
    virtual void SetWayPoint(const engine::Vec3& at, bool active) = 0;
    // Whether the player reached the waypoint since the last frame.
    virtual bool WayPointReached(const engine::Vec3& at) = 0;
    virtual void Teleport(const engine::Vec3& to) = 0;
    // Spawns a fight's batches for `team`; returns its group (the units spawned are its size).
    virtual int SpawnFight(const CareerTask& task, int team) = 0;
    virtual int GroupSize(int group) = 0;
    virtual int GroupAlive(int group) = 0;
    virtual void RemoveGroup(int group) = 0;
    virtual int RemainingEnemies() = 0;
    virtual void End(END_REASON reason) = 0;
    // While the kill camera films a decisive kill the next line waits.
    virtual bool KillCameraShowing() { return false; }
};

class CareerRunner {
public:
    CareerRunner(CareerMission mission, ICareerWorld& world, int resumeCheckPoint);

    // Advances by `dt` seconds of scaled time.
    void Step(float dt);
    bool Ended() const { return ended_; }
    void Stop() { ended_ = true; }
    int Task() const { return index_; }
    int CheckPoint() const { return checkPoint_; }
    // The end reason the runner decided (Victory or Defeat); valid once Ended by itself.
    END_REASON Outcome() const { return outcome_; }

    static constexpr float StartDelay = 0.5f, CheckpointBanner = 1.f, VictoryDelay = 1.f;

private:
    enum class Phase { Begin, Run };
    void BeginTask(const CareerTask& t);
    void RunTask(const CareerTask& t, float dt);
    void Next();
    void Finish(END_REASON reason);

    CareerMission mission_;
    ICareerWorld& world_;
    int resume_ = 0, checkPoint_ = 0;
    bool beforeCheckPoint_ = false;
    bool started_ = false, ended_ = false;
    float clock_ = 0;  // since the task (or the start wait) began
    int index_ = 0;
    Phase phase_ = Phase::Begin;
    int group_ = -1;
    END_REASON outcome_ = END_REASON::Victory;
};
