#pragma once
// One formation slot around the player's aircraft in which an allied support
// aircraft flies. The player's rig makes the slots as its children and lists
// them here in order; an ally takes the first free one when it joins and lets
// it go when it dies. A slot is held by a handle, so an ally destroyed without
// letting go leaves the slot free.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class AIAirForce;

class SupportPosition : public engine::Behaviour {
public:
    engine::Handle<AIAirForce> MyFighter;

    // False when the slot is taken by another live aircraft (or none is given).
    bool Occupy(AIAirForce* myFighter);
    void UnOccupy();
    bool IsOccupied() const;

    void OnCreate() override;

    // The player's slots in order (entries may have been destroyed since).
    static std::vector<engine::Handle<SupportPosition>>& PlayerSlots();
    // The first free live slot taken for the aircraft; null when all are taken.
    static SupportPosition* TakeFirstFree(AIAirForce* fighter);
};
