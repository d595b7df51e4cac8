#pragma once
// The running mission as the career script and the tutorial see it: spawns
// fights into the mission manager's slots and tracks them as groups, shows
// messages (closed by the player, or by themselves in autopilot runs), moves
// the waypoint, and ends the mission through the manager.
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "missions/CareerRunner.h"
#include "missions/TutorialRunner.h"

class AIForce;
class MissionManager;
namespace engine {
class GameObject;
}

class CareerWorld : public ICareerWorld, public ITutorialWorld {
public:
    explicit CareerWorld(MissionManager& mm);
    ~CareerWorld() override;
    // Once per physics step, before the runners: the lock clock and the
    // segment flown since the last step.
    void Step(float dt);

    bool PilotReady() override;
    void ShowDialog(ASSISTANT assistant, const std::string& message) override;
    bool DialogOpen() override;
    void SetObjective(const std::string& objective) override;
    void ShowCheckpoint() override;
    void RestoreHealth() override;
    void SetWayPoint(const engine::Vec3& at, bool active) override;
    bool WayPointReached(const engine::Vec3& at) override;
    void Teleport(const engine::Vec3& to) override;
    int SpawnFight(const CareerTask& task, int team) override;
    int GroupSize(int group) override;
    int GroupAlive(int group) override;
    void RemoveGroup(int group) override;
    int RemainingEnemies() override;
    void End(END_REASON reason) override;
    bool KillCameraShowing() override;

    void MarkFinished() override;
    void ShowMessage(const std::string& key) override;
    bool MessageOpen() override { return DialogOpen(); }
    void ShowHint(const std::string& hint, bool on) override;
    void InitInput() override;
    std::string InputHint() override;
    std::string InputMessage() override;
    bool StickMoved() override;
    void SpawnTarget() override;
    float LockTime() override { return lockTime_; }
    bool TargetDead() override;
    void ShowNamePopup() override;
    bool NamePopupOpen() override { return false; }

    // A placeholder-filled message text (#PLAYERNAME#, #PILOTNAME#, ...).
    static std::string FillNames(std::string text);
    static constexpr float MessageSeconds = 4;  // a windowed message closes itself after this

private:
    void Show(ASSISTANT assistant, const std::string& text);
    MissionManager& mm_;
    std::vector<std::vector<engine::Handle<AIForce>>> groups_;
    engine::Handle<AIForce> target_;
    engine::GameObject* wayPoint_ = nullptr;
    bool wayActive_ = false;
    engine::Vec3 lastPos_{0.f};
    bool havePos_ = false;
    bool dialogOpen_ = false;
    double dialogAt_ = 0;
    float lockTime_ = 0;
};
