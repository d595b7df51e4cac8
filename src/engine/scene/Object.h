#pragma once
// Base of everything that lives in the scene (game objects and components), and
// the weak Handle<T> that reads as absent once its object was destroyed.
#include <cstdint>

namespace engine {

class Object {
public:
    Object();
    // A copy is a new object with its own identity (templates are copied this way).
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False from the moment Destroy was called (the memory lives on until the end
    // of the current phase, so a raw pointer held inside one hook stays valid).
    bool IsAlive() const;
    bool IsDestroyed() const { return !IsAlive(); }

    std::uint32_t SlotIndex() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }

    // Looks a slot up: the object when it is still alive, else nullptr.
    static Object* Resolve(std::uint32_t slot, std::uint32_t generation);
    // Same, but also finds objects already marked destroyed and not yet freed.
    static Object* ResolveAny(std::uint32_t slot, std::uint32_t generation);

protected:
    friend class World;
    void MarkDead();  // handles read absent from now on

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// Weak reference: Get() is nullptr once the object was destroyed (or never set).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* object) {  // NOLINT: implicit on purpose, slots take raw pointers
        if (object) {
            slot_ = object->SlotIndex();
            generation_ = object->Generation();
        }
    }
    T* Get() const { return generation_ ? static_cast<T*>(Object::Resolve(slot_, generation_)) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
    void Reset() { slot_ = generation_ = 0; }
    // The object even while its destroy is pending (engine use).
    T* GetEvenIfDestroyed() const {
        return generation_ ? static_cast<T*>(Object::ResolveAny(slot_, generation_)) : nullptr;
    }

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;  // 0 = empty
};

}  // namespace engine
