// Player's methods on one subject, kept apart from Player.cpp:
// The targeting phases of the player's step. Locks are kept and found here;
// the dogfight chase and the anti-dogfight manoeuvre come with the combat code,
// so their phases keep the neutral outputs the flight reads.
#include "aircraft/Player.h"
#include "aircraft/PlayerFighter.h"
#include "aircraft/PlayerWeapons.h"
#include "database/CommonDB.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "forces/MissionRoster.h"

using engine::Mathf;
using engine::VecUtil;

void Player::DropLock() {
    if (AIForce* e = LockedEnemy.Get()) e->LockTimePassed = 0;
    LockedEnemy.Reset();
}

void Player::FindTarget_Step(AIForce* /*oldLockedEnemy*/) {
    LastStepPhases.push_back("FindTarget");
    const float dt = engine::Time::Delta();
    const float lockRange = MyWeapons ? MyWeapons->LockRange : 600.f;
    const engine::Vec3 myPos = transform()->Position();
    const engine::Vec3 fwd = transform()->Forward();
    AIForce* locked = LockedEnemy.Get();
    if (locked && !locked->IsDead) {
        Enemy2Me = locked->transform()->Position() - myPos;
        EnemyAngle = VecUtil::Angle(fwd, Enemy2Me);
        EnemyDist = VecUtil::Magnitude(Enemy2Me);
        if (EnemyAngle > CommonDB::LockAngleMax || EnemyDist > lockRange || EnemyDist < 0.1f * DFCMinDist) {
            DropLock();
        } else if (locked->LockTimePassed < CommonDB::LockDuration) {
            locked->LockTimePassed += dt;
        }
    }
    locked = LockedEnemy.Get();
    if ((!locked || locked->IsDead) && LockPercent < 0.1f && MissionRoster::Current) {
        AIForce* candidate = nullptr;
        auto scan = [&](std::vector<engine::Handle<AIForce>>& list) {
            for (auto& h : list) {
                AIForce* u = h.Get();
                if (!u || u->IsDead || u->Team() == Team()) continue;
                const engine::Vec3 to = u->transform()->Position() - myPos;
                if (VecUtil::Angle(fwd, to) < CommonDB::LockAngleMin && VecUtil::SqrMagnitude(to) < lockRange * lockRange) {
                    candidate = u;
                    return;
                }
            }
        };
        scan(MissionRoster::Current->AIAirForces);
        if (!candidate) scan(MissionRoster::Current->AIGroundForces);
        if (candidate && candidate != LockedEnemy.Get()) {
            LockedEnemy = candidate;
            candidate->LockTimePassed = 0;
        }
    }
    GroundTargetSpeedMltplyr = 1;
    if (AIForce* e = LockedEnemy.Get(); e && e->Kind == FORCE_KIND::Ground && EnemyDist < DFCRange)
        GroundTargetSpeedMltplyr = Mathf::Clamp(EnemyAngle / 40, 0.5f, 1.f);
}

void Player::Lock_DFC_Step(engine::Transform* /*myTrans*/) {
    LastStepPhases.push_back("Lock_DFC");
    const float dt = engine::Time::Delta();
    const float a4 = Mathf::Clamp01(4 * dt), a2 = Mathf::Clamp01(2 * dt);
    AIForce* e = LockedEnemy.Get();
    const bool active = GameManager::GameMode == GameMODE::Strike && e && !e->IsDead && e->LockTimePassed > 0.01f;
    if (active) {
        const float dur = CommonDB::LockDuration > 0 ? CommonDB::LockDuration : 0.5f;
        LockPercent = Mathf::Clamp01(e->LockTimePassed / dur);
    } else {
        LockPercent = Mathf::Lerp(LockPercent, 0, Mathf::Clamp01(5 * dt));
    }
    // No dogfight chase yet: the outputs ease back to neutral.
    DFCPercentUnclamped = Mathf::Lerp(DFCPercentUnclamped, 0, a4);
    DfcRoll = Mathf::Lerp(DfcRoll, 0, a2);
    DfcPitch = Mathf::Lerp(DfcPitch, 0, a2);
    DFCDesMisalignLocalDir = VecUtil::Forward;
    DFCSpeedMltplyr = 1;
    DFCPercent = Mathf::Clamp01(DFCPercentUnclamped);
    DFCMisalignLocalDir = VecUtil::Slerp(DFCMisalignLocalDir, DFCDesMisalignLocalDir, 10 * dt);
}

void Player::DFC_Step(engine::Transform* /*myTrans*/) { LastStepPhases.push_back("DFC"); }

void Player::EnemyLocked_Step(engine::Transform* /*myTrans*/) {
    LastStepPhases.push_back("EnemyLocked");
    const float dt = engine::Time::Delta();
    EnemyLocked.Reset();
    DesEnemyLockedPercent = 0;
    EnemyLockedPercent = Mathf::Lerp(EnemyLockedPercent, DesEnemyLockedPercent, Mathf::Clamp01(2 * dt));
    EnemyLockFOV = Mathf::Clamp(1 + EnemyLockedPercent, 1.f, 1.5f);
}

void Player::AntiDFC_Step(engine::Transform* /*myTrans*/) {
    LastStepPhases.push_back("AntiDFC");
    if (AntiDFC == 0) return;
    // Without a chasing enemy the manoeuvre ends at once.
    AntiDFC = 0;
    SetCamView(CameraView::PlayerPref);
    FarCameraTrigger = "Init";
}

void Player::DoAntiDFC() {
    if (!EnemyLocked) return;
}
