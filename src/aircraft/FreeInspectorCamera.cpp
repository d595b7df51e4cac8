/*
 * Keeps the camera at a fixed offset in the followed aircraft's own axes, so it banks and pitches
 * around with it.
 */
#include "aircraft/FreeInspectorCamera.h"

#include "engine/scene/GameObject.h"
#include "forces/AIForce.h"
#include "forces/MissionRoster.h"

void FreeInspectorCamera::SetAirForce(AIForce* airForce) {
    MyAirForce = airForce;
    // The handle is already set here, so an aircraft without a pilot is still followed, only
    // without a name.
    if (!airForce || !airForce->MyPilot) {
        ShownName.clear();
        return;
    }
    ShownName = airForce->MyPilot->Name;
    const Instrument* player = Instrument::LocalPlayer;
    ShownColor = player && player->Team() == airForce->Team() ? colAlly : colEnemy;
}

void FreeInspectorCamera::Follow() {
    AIForce* a = MyAirForce.Get();
    if (!a) return;
    const engine::Transform* t = a->transform();
    const engine::Vec3 p = t->Position();
    transform()->SetPosition(p + t->Up() * pos.y + t->Forward() * pos.z + t->Right() * pos.x);
    // Aims above the aircraft: with pos.y at 6 the look point is 4.8 up.
    transform()->LookAt(p + t->Up() * (0.8f * pos.y));
}

void FreeInspectorCamera::LateUpdate() {
    AIForce* a = MyAirForce.Get();
    if (!a || !a->gameObject()->ActiveInHierarchy()) {
        // Clearing first leaves no stale name when the roster has no active aircraft.
        SetAirForce(nullptr);
        if (MissionRoster* mm = MissionRoster::Current)
            for (auto& h : mm->AIAirForces)
                if (AIForce* u = h.Get(); u && u->gameObject()->ActiveInHierarchy()) {
                    SetAirForce(u);
                    break;
                }
    }
    Follow();
}
