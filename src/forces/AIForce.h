#pragma once
// The base of every AI-driven unit: its enemy list and the weapon rules by
// which it decides, a few times a second, whether to fire its gun, launch a
// missile, evade or drop flares. Shots fire real rounds and missiles through
// the munitions; each is also recorded (WeaponRequest) for the realtime
// channel and the tests.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Object.h"
#include "forces/Instrument.h"

namespace engine {
class GameObject;
class Transform;
}

class AIForce : public Instrument {
public:
    // One shot asked of the unit's weapons: slot 1 gun, 2 missile, 4 flares.
    struct WeaponRequest {
        int slot = 0;
        engine::Handle<Instrument> target;
        double time = 0;
        engine::Quat aim{1, 0, 0, 0};
    };
    static constexpr std::size_t MaxRecordedRequests = 64;

    bool IsInsight = false;
    bool IsInDFCMode = false;
    float LockTimePassed = 0;
    float SecLockTimePassed = 0;
    void* myUITarget = nullptr;
    engine::Transform* PrimMissileTrans = nullptr;  // muzzle and launch point; the unit itself when none
    // Shown again for every gun shot (the flash's own component hides it); none: no flash.
    engine::Handle<engine::GameObject> MuzzleFlash;
    engine::Handle<Instrument> EnemyToTurret;
    engine::Quat turretQuat{1, 0, 0, 0};
    double NextTurretTime = 0, NextMissleTime = 0, NextEvadeTime = 0, NextAntiMslTime = 0;
    float NextPlayerMissleTime = 0;
    engine::Handle<Instrument> CandidatedEnemy;
    // The target of the last missile launched and when (a launcher's turret follows it a while).
    engine::Handle<Instrument> LastMissileTarget;
    double LastMissileTime = -1e18;
    std::vector<Instrument*> AllEnemies;
    int FixedUpdateChecker = 0;
    float HitRadius = 6;  // radius of the volume gun rounds hit
    // Recent weapon requests, oldest first (at most MaxRecordedRequests).
    std::deque<WeaponRequest> Requests;
    int ShotCount = 0, MissileCount = 0, FlareCount = 0, EvadeCount = 0;

    // Game time of the last missile fired at the player (written by the missiles).
    static float PlayerLastMissileAlertTime;

    void ResetFromDataBase(FORCE_KIND kind, PilotPtr pilot, InstrumentPropsPtr aiProps);
    void InitializeForStrike(const engine::Vec3& teamPosition);
    // Fires on command of the realtime channel (a remote participant's aircraft).
    void Shoot(Instrument* target, int slotNo);
    // The realtime channel's gate for a remote participant's shot (slot 1 gun,
    // 2 missile, 4 flares; weaponId the missile-table row the message names):
    // fired through Shoot only for a live Human unit whose slot holds that
    // weapon (flares: any known row), at none or a live enemy (gun and
    // missile), at most once per the weapon's reload time. False when refused (logged).
    bool RemoteShot(Instrument* target, int slotNo, int weaponId);

    void ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) override;
    virtual void Evade() {}
    virtual void LaunchFlares(bool /*forceShow*/) {}

    void RefreshEnemyList();
    bool IsEnemyInstrument(const Instrument* ins) const;
    bool IsProbable() const;
    void WeaponByAI();
    void ShootTurret();
    void LaunchPrimMissile(Instrument* enemy);
    void ShowFlaresEffect();

    // The weapon step of one physics step; subclasses call it from FixedStep.
    void WeaponStep();
    // Degrees between the unit's nose and the direction to the target.
    float AngleTo(const Instrument& target) const;
    // Whether the unit's weapons bear on the target: here within `angle` degrees of the nose; a ground unit
    // with a turret asks the turret's arcs instead.
    virtual bool CanAim(const Instrument& target, float angle) const { return AngleTo(target) < angle; }
    // The gun's burst at EnemyToTurret, once the weapon decision has found it: here at once along the line
    // from the muzzle; a ground unit's turret first turns onto the target.
    virtual void OpenFire(Instrument& target);

protected:
    double lastRemoteShot_[5] = {-1e18, -1e18, -1e18, -1e18, -1e18};  // by slot
    void Record(int slot, Instrument* target, const engine::Quat& aim);
    engine::Routine TurretBurst();
};
