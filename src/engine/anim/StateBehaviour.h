#pragma once
// Code attached to animator states by name in the controller data. Each
// animator makes its own instances when it takes a controller, so a behaviour
// may keep per-object fields (find them with Animator::GetBehaviours<T>()).
// Callbacks run inside Animator::Step, i.e. at the physics rate.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;
struct AnimState;

struct StateInfo {
    const AnimState* state = nullptr;
    int stateIndex = -1;
    float time = 0;            // seconds in the state (scaled by its speed)
    float normalizedTime = 0;  // time / length, not wrapped
};

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator&, const StateInfo&) {}
    virtual void OnStateUpdate(Animator&, const StateInfo&, float /*dt*/) {}
    virtual void OnStateExit(Animator&, const StateInfo&) {}
};

// Names used in the data ("ResetTrail") to factories.
class StateBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateBehaviour>()>;
    static void Register(std::string name, Factory factory);
    template <class T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    // Null for an unknown name.
    static std::unique_ptr<StateBehaviour> Create(std::string_view name);
    static bool Has(std::string_view name);
};

}  // namespace engine
