/*
 * Hands out formation slots: TakeFirstFree walks the shared list and calls Occupy on each live
 * slot until one accepts, and the slot stays held until UnOccupy or the aircraft's end.
 */
#include "forces/SupportPosition.h"

#include "engine/scene/GameObject.h"
#include "engine/world/MeshRenderer.h"
#include "forces/AIAirForce.h"

bool SupportPosition::Occupy(AIAirForce* myFighter) {
    // Asking again for a slot the same aircraft already holds also returns false.
    if (!myFighter || IsOccupied()) return false;
    MyFighter = myFighter;
    return true;
}

void SupportPosition::UnOccupy() { MyFighter.Reset(); }

bool SupportPosition::IsOccupied() const { return MyFighter.Get() != nullptr; }

void SupportPosition::OnCreate() {
    // The marker that shows where the slot sits while laying out the formation.
    if (engine::MeshRenderer* marker = GetComponent<engine::MeshRenderer>()) marker->SetEnabled(false);
}

std::vector<engine::Handle<SupportPosition>>& SupportPosition::PlayerSlots() {
    static std::vector<engine::Handle<SupportPosition>> slots;
    return slots;
}

SupportPosition* SupportPosition::TakeFirstFree(AIAirForce* fighter) {
    // List order sets priority. Handles of destroyed slots yield null and are skipped, and a null
    // fighter is refused by every slot.
    for (const engine::Handle<SupportPosition>& h : PlayerSlots())
        if (SupportPosition* s = h.Get())
            if (s->Occupy(fighter)) return s;
    return nullptr;
}
