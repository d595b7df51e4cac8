/*
 * Passes a behaviour's enabling, routines and delayed calls on to the one World, with the
 * behaviour itself as their owner. World can then stop them by owner, while single ones are
 * stopped by id alone.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Gives name() and TypeName() something lasting to refer to when there is no object or type.
const std::string kEmpty;
}

const std::string& Component::name() const { return gameObject_ ? gameObject_->Name() : kEmpty; }
const std::string& Component::TypeName() const { return typeName_ ? *typeName_ : kEmpty; }

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive or dead object only the flag changes, so no hook is requested from World
    // here.
    if (!IsAlive() || !gameObject() || !gameObject()->ActiveInHierarchy()) return;
    if (on) {
        World::Get().ActivateComponent(this);
    } else {
        World::Get().DisableBehaviour(this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return World::Get().StartRoutine(this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineHandle handle) { World::Get().StopRoutine(handle.id); }
void Behaviour::StopAllRoutines() { World::Get().StopRoutinesOf(this); }

std::uint64_t Behaviour::Invoke(std::function<void()> fn, double delay, double repeat) {
    return World::Get().AddInvoke(this, std::move(fn), delay, repeat);
}
void Behaviour::CancelInvoke(std::uint64_t id) { World::Get().CancelInvoke(id); }
void Behaviour::CancelInvokes() { World::Get().CancelInvokesOf(this); }
bool Behaviour::IsInvoking() const { return World::Get().HasInvokes(this); }

}  // namespace engine
