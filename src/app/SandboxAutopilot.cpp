#include "app/SandboxAutopilot.h"

#include <cmath>

#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerWeapons.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIForce.h"
#include "forces/MissionRoster.h"
#include "forces/Munitions.h"

using engine::Mathf;
using engine::VecUtil;

float SandboxAutopilot::BankStick(float wantBank, float bank) {
    // The stick sets a bank the aircraft settles at (about 100 times the roll
    // axis), so it leads with that and closes what is left proportionally:
    // a stick proportional to the error alone settles short of the bank asked.
    return Mathf::Clamp(wantBank / 100.f + (wantBank - bank) / 50.f, -1.f, 1.f);
}

void SandboxAutopilot::FixedStep() {
    Player* p = Player::Me;
    if (!p || p->IsDead || GameManager::GameMode != GameMODE::Strike) {
        InputControls::ClearOutputs();
        return;
    }
    engine::Transform* t = p->transform();
    const engine::Vec3 me = t->Position();
    AIForce* target = p->LockedEnemy.Get();
    if (!target || target->IsDead) {
        target = nullptr;
        float best = 1e30f;
        if (MissionRoster* mm = MissionRoster::Current)
            for (auto* list : {&mm->AIAirForces, &mm->AIGroundForces}) {
                if (list == &mm->AIGroundForces && !MissionPlay) break;
                for (auto& h : *list) {
                    AIForce* u = h.Get();
                    if (!u || u->IsDead || u->Team() == p->Team()) continue;
                    const float d = VecUtil::SqrMagnitude(u->transform()->Position() - me);
                    if (d < best) best = d, target = u;
                }
            }
    }
    const engine::Transform* way = MissionPlay && Player::ActiveWayPoint ? Player::ActiveWayPoint() : nullptr;
    float roll = 0, pitch = 0, brake = 0;
    bool gun = false, missile = false, salvo = false;
    if (way || target) {
        const engine::Vec3 to = (way ? way->Position() : target->transform()->Position()) - me;
        const engine::Vec3 local = t->InverseTransformDirection(VecUtil::Normalize(to));
        const float angle = VecUtil::Angle(t->Forward(), to);
        const float dist = VecUtil::Magnitude(to);
        // A positive bank turns left: bank against the target's side. The turn
        // rate follows the bank, so a target that holds its place off the nose
        // (circling as fast as we do) needs more bank than the angle alone asks.
        float wantBank = -Mathf::Clamp(std::atan2(local.x, std::max(local.z, 0.05f)) * BankGain, -MaxBank, MaxBank);
        // A target inside the turning circle stays abeam however hard the
        // aircraft turns: fly straight out until there is room to turn back in.
        const bool ground = !way && target->Kind == FORCE_KIND::Ground;
        if (ground && !extending_ && angle > 75 && dist < ExtendFrom) extending_ = true;
        if (extending_ && (!ground || dist > ExtendTo)) extending_ = false;
        if (extending_) wantBank = 0;
        roll = BankStick(wantBank, p->BankAngle());
        pitch = extending_ ? 0.f : Mathf::Clamp(-local.y * 3.f, -1.f, 1.f);
        // The turn rate follows the bank alone, so a slower aircraft turns tighter.
        brake = !extending_ && angle > BrakeAngle ? -1.f : 0.f;
        if (!way) {
            gun = angle < GunAngle && dist < (target->Kind == FORCE_KIND::Ground ? 2 * GunRange : GunRange);
            missile = p->LockPercent >= 1;
            salvo = target->IsInsight && angle < 20;
        }
    } else if (MissionPlay) {
        roll = BankStick(CruiseBank, p->BankAngle());
    }
    const float ground = LevelManager::Me ? LevelManager::Me->TerrainY(me) : 0.f;
    // A ground target is attacked in a shallow dive, with a lower floor.
    const bool groundTarget = MissionPlay && !way && target && target->Kind == FORCE_KIND::Ground;
    if (me.y < ground + (groundTarget ? GroundAttackHeight : MinHeight))
        pitch = -1;  // pull up, whatever the fight wants
    if (me.y > Player::LevelMaxAltitude - 40 && pitch < 0) pitch = 0.5f;
    InputControls::Axis = {roll, pitch};
    InputControls::RollFast = 0;
    InputControls::UserAccBrake = brake;
    InputControls::TurretButtonDown = gun;
    InputControls::PrimMissleButtonDown = missile;
    InputControls::SecMissleButtonDown = salvo;
    const Munitions* m = Munitions::Existing();
    InputControls::AntiMissile = m && !m->IncomingTo(p).empty();
    InputControls::CallSupport = false;
}
