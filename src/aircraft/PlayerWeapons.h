#pragma once
// The player's five weapons: gun, primary missile, salvo, support call and
// flares. Each fires while its button is held, once its reload timer has
// reached its interval and (gun and missiles) while its profile stock is
// above 0; every shot takes one unit of the stock through the profile.
#include <functional>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class AIForce;
class Fighter;

class PlayerWeapons : public engine::Behaviour {
public:
    static constexpr int FlareStock = 15;
    static constexpr int SupportStock = 16;

    float TurretInterval = 0.1f, PrimInterval = 1, SecInterval = 5;
    float LockRange = 600;  // set from the fighter's radar at reset
    float SupportInterval = 10, AntMissileInterval = 3;
    engine::Curve curvSecCamEffect = engine::Curve::EaseInOut(0, 0, 1, 0);
    engine::Vec2 adjSecCamEffect{1.f, 1.f};
    float TurretTimer = 0, PrimMissleTimer = 0, SecMissleTimer = 0, SupportTimer = 0, AntMissileTimer = 0;
    int PrimMissileIdx = 0, SecMissileIdx = 0, SecMissileEnemyIdx = 0;
    std::vector<engine::Handle<AIForce>> AllInsightEnemies;
    Fighter* myFighter = nullptr;
    // The flash at the gun mount of the fighter flown now (made at its first shot).
    engine::Handle<engine::GameObject> GunFlash;
    float DamageMltplyr = 1;
    bool MuzzleFlash = false;    // the muzzle effect is shown (the gun sound plays with it)
    float ShellRate = 0;         // shells and tracer streaks per second
    float TurretEff = 0;         // 0..1 while the gun fires
    float SecCamEffPercent = 0;  // 0..1 during the salvo's camera effect
    int Resets = 0;

    static PlayerWeapons* Me;
    // The mission's support call: spawns an allied aircraft; false when none was placed.
    static std::function<bool(int fighterUID, int turretId, int missileId, int missile4Id)> SpawnSupport;
    static std::function<int()> RemainingSupports;
    // The strike screen's weapon display.
    static std::function<void()> RefreshWeaponDisplay;
    // Whether a point is on the player's screen (the HUD markers' check).
    static std::function<bool(const engine::Vec3&)> OnScreen;

    void OnCreate() override;
    void OnDestroy() override;
    void FixedStep() override;

    void ResetFromDatabase();
    // Intervals, the salvo camera's scale and curve: values at or below 0 are refused (logged) for the defaults.
    void ValidateSceneValues();
    void ShootTurret(int turretMissileNo);
    void LaunchPrimMissile(int primMissileNo);
    void LaunchSecMissile(int secMissileNo);
    void LaunchFlare();
    void ShowFlaresEffect();
    void RefreshEnemyInsightList();
    // The support call's rule (button, stock, remaining supports, timer).
    void CallSupport();

    static int Ammo(int id);

private:
    engine::Routine LunchOneMissile(float delay);
    engine::Routine SecMissileCamEffect();
    void Refresh();
};
