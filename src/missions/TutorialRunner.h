#pragma once
// The tutorial (career mission 0): a fixed course of messages that each wait
// until dismissed, a first stick movement, a target to lock and destroy, and
// the name popup; frame-stepped in the world the mission manager gives it.
#include <functional>
#include <string>
#include <vector>

#include "core/EndReason.h"

class ITutorialWorld {
public:
    virtual ~ITutorialWorld() = default;
    virtual void MarkFinished() = 0;  // "tut_finished", set whatever the end
    virtual bool PilotReady() = 0;
    virtual void ShowMessage(const std::string& key) = 0;  // a TutorialScripts key, Girl portrait
    virtual bool MessageOpen() = 0;
    virtual void SetObjective(const std::string& key) = 0;
    virtual void ShowHint(const std::string& hint, bool on) = 0;
    virtual void InitInput() = 0;
    // The hand hint and the message for the input method in use.
    virtual std::string InputHint() = 0;
    virtual std::string InputMessage() = 0;
    virtual bool StickMoved() = 0;  // |Axis.x| or |Axis.y| above 0.1
    virtual void SpawnTarget() = 0;
    virtual float LockTime() = 0;  // seconds the target has been locked
    virtual bool TargetDead() = 0;
    virtual void ShowNamePopup() = 0;
    virtual bool NamePopupOpen() = 0;
    virtual void End(END_REASON reason) = 0;
};

class TutorialRunner {
public:
    explicit TutorialRunner(ITutorialWorld& world);
    void Step(float dt);
    bool Ended() const { return index_ >= steps_.size(); }
    void Stop() { index_ = steps_.size(); }
    // The step being played ("" once ended) and the names of every step in order.
    std::string Current() const { return Ended() ? std::string() : steps_[index_].name; }
    std::vector<std::string> Names() const;

private:
    struct TutStep {
        std::string name;
        std::function<void()> begin;
        std::function<bool(float t)> done;  // t: seconds since the step began
    };
    void Add(std::string name, std::function<void()> begin, std::function<bool(float)> done);
    void Message(const std::string& key, const std::string& hint = {});
    void Wait(const std::string& name, float seconds);

    ITutorialWorld& world_;
    std::vector<TutStep> steps_;
    std::size_t index_ = 0;
    bool begun_ = false;
    float clock_ = 0;
};
