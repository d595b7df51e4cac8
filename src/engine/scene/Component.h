#pragma once
// Components attach to game objects. Behaviour adds the lifecycle hooks:
//
//   OnCreate     once, when the object first becomes active in the hierarchy
//                (inside Instantiate / AddComponent for an active object; on the
//                first activation for an inactive one)
//   OnEnable     each time it becomes active and enabled
//   OnFirstRun   once, before its first FixedStep or Update (deferred, so an
//                object activated later gets it only then)
//   FixedStep    each fixed step (Time::Delta() is the step)
//   Update       each frame, after the frame's fixed steps
//   LateUpdate   each frame, after every Update and the frame's routines
//   OnDisable    when it stops being active and enabled (also before OnDestroy)
//   OnDestroy    when destroyed (only if OnCreate ran)
//   OnTriggerEnter(other)  a trigger volume of this object met another one
//   OnRenderImage          camera post-processing hook (called by the renderer)
//   OnQuit       when the application quits
//
// Override only the hooks you need: FixedStep/Update/LateUpdate are dispatched
// from per-hook lists holding only the behaviours whose class overrides them,
// so an unused hook costs nothing. Do not call the base version of a hook.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Behaviour;
class World;

class Component : public Object {
public:
    Component() = default;
    // Copies (used when a template is instantiated) copy the fields of the
    // derived class; the engine's own state starts fresh.
    Component(const Component& o) : Object(o) {}
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    // The registered type name ("" for unregistered classes).
    const std::string& TypeName() const;

    template <class T>
    T* GetComponent() const;

private:
    friend class GameObject;
    friend class World;
    friend class ComponentRegistry;
    friend class Behaviour;
    GameObject* gameObject_ = nullptr;
    Component* (*cloner_)(const Component&) = nullptr;
    const std::string* typeName_ = nullptr;
    Behaviour* asBehaviour_ = nullptr;
};

enum HookBits : std::uint8_t { kHookFixedStep = 1, kHookUpdate = 2, kHookLateUpdate = 4 };

class Behaviour : public Component {
public:
    Behaviour() { asBehaviour_ = this; }
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_), hookMask_(o.hookMask_) { asBehaviour_ = this; }
    ~Behaviour() override = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstRun() {}
    virtual void FixedStep() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Component* /*other*/) {}
    virtual void OnRenderImage() {}
    virtual void OnQuit() {}

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and its object active in the hierarchy (and not being destroyed).
    bool IsActiveAndEnabled() const { return live_; }

    // Starts a routine hosted by this behaviour; it runs at once up to its first
    // wait. On an inactive host nothing starts (logged) and an empty handle returns.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls fn after delay seconds of scaled game time (frozen while paused);
    // dropped if this behaviour is destroyed first. repeat > 0 calls it again every
    // repeat seconds until cancelled.
    std::uint64_t Invoke(std::function<void()> fn, double delay, double repeat = 0.0);
    void CancelInvoke(std::uint64_t id);
    void CancelInvokes();
    bool IsInvoking() const;

    std::uint8_t HookMask() const { return hookMask_; }

private:
    friend class World;
    friend class GameObject;
    friend class ComponentRegistry;
    bool enabled_ = true;
    bool created_ = false;   // OnCreate ran
    bool started_ = false;   // OnFirstRun ran
    bool live_ = false;      // OnEnable ran and OnDisable not yet
    bool pendingStart_ = false;
    std::uint8_t hookMask_ = kHookFixedStep | kHookUpdate | kHookLateUpdate;
    std::int32_t listIndex_[3] = {-1, -1, -1};
    std::uint32_t routineCount_ = 0;  // routines hosted here (cheap checks on disable/destroy)
    std::uint32_t invokeCount_ = 0;
};

namespace detail {
// True when T (or a class between Behaviour and T) declares the hook. A hook
// declared private in T cannot be named here, which also means it is declared.
#define ENGINE_DETAIL_HOOK_TEST(Hook)                                                        \
    template <class T>                                                                       \
    consteval bool Overrides##Hook() {                                                       \
        if constexpr (requires { &T::Hook; })                                                \
            return !std::is_same_v<decltype(&T::Hook), decltype(&Behaviour::Hook)>;          \
        else                                                                                 \
            return true;                                                                     \
    }
ENGINE_DETAIL_HOOK_TEST(FixedStep)
ENGINE_DETAIL_HOOK_TEST(Update)
ENGINE_DETAIL_HOOK_TEST(LateUpdate)
#undef ENGINE_DETAIL_HOOK_TEST

template <class T>
consteval std::uint8_t HookMaskOf() {
    if constexpr (std::is_base_of_v<Behaviour, T>)
        return (OverridesFixedStep<T>() ? kHookFixedStep : 0) | (OverridesUpdate<T>() ? kHookUpdate : 0) |
               (OverridesLateUpdate<T>() ? kHookLateUpdate : 0);
    else
        return 0;
}

template <class T>
Component* CloneAs(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>)
        return new T(static_cast<const T&>(c));
    else
        return nullptr;
}
}  // namespace detail

}  // namespace engine
