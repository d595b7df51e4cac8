#pragma once
// Runs one animator controller for one object. Call Step(dt) once per physics
// step with the step length: it enters the default state on the first step,
// advances the state's time (speed x optional float parameter), delivers clip
// events, updates the state's behaviours, then takes at most one transition
// (any-state transitions first, then the state's own, in data order).
//
// Triggers latch: a set trigger stays set until a transition that tests it
// fires, or ResetTrigger. A transition with "exitTime" waits until the state
// has played that many lengths (0.9 = 90 % of one play) and its conditions hold.
// Only layer 0 exists.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"

namespace engine {

class Animator {
public:
    using EventHandler = std::function<void(const AnimEvent&)>;

    Animator();
    explicit Animator(ControllerPtr controller);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Swaps the controller: parameters take the new defaults, the state is
    // the new default state (entered on the next Step), the old state's
    // behaviours are dropped without an exit call. A null pointer gives an
    // empty controller. Called from inside Step (a behaviour or event), the
    // swap happens when that Step ends.
    void SetController(ControllerPtr controller);
    const ControllerPtr& Controller() const { return controller_; }
    // Back to the default state and parameter values of the same controller.
    void ResetToDefault();

    void Step(float dt);

    // Parameters. Unknown names and wrong types are ignored with one warning
    // per name; getters then return false / 0.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Current state of layer 0 (layers above 0 have none). Empty texts and -1
    // with an empty controller.
    int CurrentStateIndex() const { return Empty() ? -1 : current_; }
    const std::string& CurrentStateName(int layer = 0) const;
    const std::string& CurrentStateTag(int layer = 0) const;
    bool CurrentStateHasTag(std::string_view tag, int layer = 0) const;
    StateInfo CurrentStateInfo() const;
    // The current clip's pose at the current time; nullopt without a clip.
    std::optional<ClipPose> CurrentPose() const;

    void SetEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }

    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (const auto& list : behaviours_)
            for (const auto& b : list)
                if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetBehaviour() const {
        auto all = GetBehaviours<T>();
        return all.empty() ? nullptr : all.front();
    }

    // Free for the owner (the component glue): behaviours reach their object through it.
    void* userData = nullptr;

    // A stable 32-bit hash of a name (FNV-1a), for callers that keep tag or
    // parameter hashes in int fields.
    static int StringToHash(std::string_view name);

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    bool Empty() const { return controller_->Empty(); }
    void Apply(ControllerPtr controller);
    void MakeBehaviours();
    int Param(std::string_view name, AnimParamType type, bool warn) const;
    bool Holds(const AnimCondition& c) const;
    const AnimTransition* FindTransition() const;
    void Enter(int state);
    void Exit();
    void FireEvents(double from, double to, bool includeFrom);

    ControllerPtr controller_;
    ControllerPtr pending_;
    bool hasPending_ = false;
    std::vector<Value> values_;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours_;
    int current_ = 0;
    double time_ = 0;  // double: a state may run for hours
    bool entered_ = false;
    bool inStep_ = false;
    EventHandler onEvent_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
