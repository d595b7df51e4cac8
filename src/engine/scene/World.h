#pragma once
// The world owns every game object and runs the phases of a frame for the app
// loop: fixed step, routines after the step, update, timers, routines after the
// update, late update. Each phase ends by applying deferred destroys.
// Game code rarely needs it directly; tests and the loop do.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace engine {

class World {
public:
    static World& Get();

    // ---- phases (called by engine::App in this order) ----
    void RunFixedStep();            // pending first runs, then FixedStep of every live behaviour
    void ResumeFixedRoutines();     // routines waiting for NextFixedStep
    void RunUpdate();               // pending first runs, then Update
    void RunTimers();               // destroy timers and delayed calls due in scaled time
    void ResumeFrameRoutines();     // frame, timed and condition waits
    void RunLateUpdate();
    void EndPhase();                // deferred destroys, list compaction
    void SendQuit();                // OnQuit on every live behaviour

    // Destroys every non-template root object that is not kept on load.
    void UnloadScene();
    // Destroys everything, templates included, and clears routines and timers (tests).
    void Reset();

    std::size_t ObjectCount() const { return objects_.size(); }
    std::size_t ListSize(int hookIndex) const;  // 0 fixed, 1 update, 2 late (holes included)
    std::size_t RoutineCount() const;
    std::size_t PendingInvokeCount() const { return invokes_.size(); }

    // ---- used by GameObject / Behaviour ----
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void RefreshActivation(GameObject* object);
    void EnableBehaviour(Behaviour* b);
    void DisableBehaviour(Behaviour* b);
    void ActivateComponent(Component* c);  // a component added to an active object
    void MarkDestroy(GameObject* object);
    void MarkDestroy(Component* component);
    void DestroyLater(GameObject* object, double delay);
    void DestroyLater(Component* component, double delay);

    RoutineHandle StartRoutine(Behaviour* host, Routine routine);
    // Hosts a child routine awaited by parent (same host).
    std::uint64_t StartChildRoutine(std::uint64_t parent, Routine::Handle child);
    void StopRoutine(std::uint64_t id);
    void StopRoutinesOf(const Behaviour* host);
    bool RoutineRunning(std::uint64_t id) const;
    std::uint64_t CurrentRoutine() const { return currentRoutine_; }
    // Hooks in progress; EndPhase frees nothing while one runs (a scene load or a
    // Reset from inside a hook must not free the object whose code is running).
    struct HookScope {
        HookScope() { ++World::Get().hookDepth_; }
        ~HookScope() { --World::Get().hookDepth_; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;
    };

    std::uint64_t AddInvoke(Behaviour* host, std::function<void()> fn, double delay, double repeat);
    void CancelInvoke(std::uint64_t id);
    void CancelInvokesOf(const Behaviour* host);
    bool HasInvokes(const Behaviour* host) const;

private:
    World() = default;
    struct RoutineState;
    struct Invoke {
        std::uint64_t id;
        Handle<Behaviour> host;
        double due;
        double repeat;
        std::function<void()> fn;
    };
    struct Timer {
        Handle<Object> target;
        double due;
    };

    void RunPendingStarts();
    void DropInvoke(Invoke& v);
    void Dispatch(int hookIndex);
    void CompactLists();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    void RemoveFromLists(Behaviour* b);
    void AddToLists(Behaviour* b);
    void ResumeRoutines(bool fixed);
    void Resume(RoutineState& r);
    void FinishRoutine(RoutineState& r);
    void CompactRoutines();
    RoutineState* FindRoutine(std::uint64_t id) const;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> lists_[3];
    bool listHoles_[3] = {false, false, false};
    int dispatching_ = -1;
    std::vector<Handle<Behaviour>> pendingStarts_;  // handles: destroyed ones simply read empty
    std::size_t pendingCompactAt_ = 4096;
    struct Ref {
        std::uint32_t slot, generation;
    };
    std::vector<Ref> markedObjects_;
    std::vector<Ref> markedComponents_;
    std::vector<Timer> timers_;
    std::vector<Invoke> invokes_;
    std::uint64_t nextInvokeId_ = 1;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    std::uint64_t currentRoutine_ = 0;
    bool routinesDirty_ = false;
    int hookDepth_ = 0;
};

}  // namespace engine
