#pragma once
// A trigger volume on a game object. While the component is active its volume
// is in the shared trigger world; each trigger pass takes the poses from the
// transforms, steps the world and sends OnTriggerEnter to the behaviours of
// both objects of every pair that began to overlap. Volumes of one object never
// trigger each other.
#include "engine/physics/TriggerShape.h"
#include "engine/physics/TriggerWorld.h"
#include "engine/scene/Component.h"

namespace engine {

class TriggerCollider : public Behaviour {
public:
    TriggerShape shape;

    TriggerCollider() = default;
    TriggerCollider(const TriggerCollider& o) : Behaviour(o), shape(o.shape) {}

    void OnEnable() override;
    void OnDisable() override;
    VolumeId Volume() const { return volume_; }

    // The physics step's trigger pass (App::triggerPass).
    static void RunTriggerPass();
    static TriggerWorld& SharedWorld();
    static std::size_t ActiveCount();

private:
    VolumeId volume_ = 0;
};

}  // namespace engine
