#include "engine/scene/Object.h"

#include <vector>

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    bool alive = false;
};
// Slot table shared by all handles; slots are reused with a new generation so a
// stale handle never resolves to a newer object.
// Never freed: objects may still be destroyed while other statics go away at exit.
std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>(1);  // slot 0 is never used
    return *slots;
}
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>;
    return *free;
}
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[slot_];
    s.object = this;
    s.alive = true;
    generation_ = s.generation;
}

Object::~Object() {
    Slot& s = Slots()[slot_];
    s.object = nullptr;
    s.alive = false;
    if (++s.generation == 0) s.generation = 1;
    FreeSlots().push_back(slot_);
}

bool Object::IsAlive() const { return Slots()[slot_].alive; }

void Object::MarkDead() { Slots()[slot_].alive = false; }

Object* Object::Resolve(std::uint32_t slot, std::uint32_t generation) {
    auto& slots = Slots();
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    return (s.generation == generation && s.alive) ? s.object : nullptr;
}

Object* Object::ResolveAny(std::uint32_t slot, std::uint32_t generation) {
    auto& slots = Slots();
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace engine
