#pragma once
// Every missile and gun round in flight, of every side. Missiles are pooled
// copies of the "Missile" template kept in a registry in creation order, with
// per-target lists of the missiles aimed at each unit (flares and evasion read
// those instead of scanning every missile). Gun rounds are plain records
// moved here each physics step; their contacts with the units' hit volumes go
// through a trigger world of their own (the engine's grid broadphase), so no
// step tests rounds against units pair by pair. Tracers are pooled copies of
// the "Bullet" template placed once per rendered frame.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/physics/TriggerWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "forces/EffectName.h"
#include "forces/Pilot.h"

class AbstractMissile;
class Instrument;

namespace engine {
class GameObject;
class Transform;
}

// One gun round (what the template's Fire creates).
struct TurretBullet {
    int TurretId = -1;
    float LifeTime = 1;
    float Speed = 100;
    engine::Handle<Instrument> GoalBody;
    float Damage = 10;
    bool PlayerFiredMe = false;
    PilotPtr SenderPilot;
    engine::Handle<Instrument> SenderInstrument;
    std::string Kind = "gun";
    std::string SenderKind;  // the firing unit's kind for the report (Munitions::UnitKindOf), kept past its death

    engine::Vec3 Position{0.f};
    engine::Quat Rotation{1, 0, 0, 0};
    double DieTime = 0;
    bool Spent = false;  // hit or expired: further contacts of this step are ignored
    engine::VolumeId Volume = 0;
};

class Munitions : public engine::Behaviour {
public:
    // The template values of a round (scene values of the bullet template).
    struct BulletTemplate {
        float Speed = 100;  // scaled at firing by 10 × FighterSpeedMltplyr
        float LifeTime = 1;
        float Radius = 0.4f;
    };
    struct WeaponStat {
        int shots = 0, hits = 0;
    };

    BulletTemplate SampleBullet;
    // Missiles test for ground and target only every n-th step of their life.
    int MissileCheckPerFixedUpdate = 10;
    // Tracers are shown (false in benchmarks and tests that want no render objects).
    bool ShowTracers = true;

    // Effects on a unit (the effects service fills it): shown where the unit is, moving with a
    // velocity, or put on it (moving with the unit) when `attach` is set.
    static std::function<void(EffectName effect, engine::Transform* goal, const engine::Vec3& velocity, bool attach)>
        ShowFX;
    // The HUD's reactions to the local player being hit (missile, gun).
    static std::function<void()> PlayerHitByMissile, PlayerHitByBullet;
    // Height of the ground under a point (the level fills it; flat 0 without one).
    static std::function<float(const engine::Vec3&)> TerrainY;
    // Per weapon kind, since the last Reset.
    static std::map<std::string, WeaponStat> Stats;
    // Per kind of firing unit (UnitKindOf), then per weapon kind, since the last Reset.
    static std::map<std::string, std::map<std::string, WeaponStat>> ByUnit;
    // Missiles and rounds aimed at the local player (shots) and those that struck it (hits), per weapon kind.
    static std::map<std::string, WeaponStat> AtPlayer;
    // Positions or rotations of missiles and rounds found not finite (the round or missile is dropped).
    static long long NonFinite;

    // The scene's munitions (created on first use); Existing() never creates.
    static Munitions* Me();
    static Munitions* Existing();
    static void ResetStats();
    static void CountShot(const std::string& kind) { ++Stats[kind].shots; }
    static void CountHit(const std::string& kind) { ++Stats[kind].hits; }
    // "player" for the local player, "aircraft" for any other air unit, a ground unit's row name
    // ("SAM Site"), "unknown" for none.
    static std::string UnitKindOf(const Instrument* unit);
    // One shot (hit false) or hit of `weapon` by a unit of `senderKind` at `target`, in every tally.
    static void Tally(const std::string& weapon, const std::string& senderKind, const Instrument* target, bool hit);
    static void Effect(EffectName effect, engine::Transform* goal, const engine::Vec3& velocity);
    static void PutEffect(EffectName effect, engine::Transform* goal);

    void OnCreate() override;
    void OnDestroy() override;
    void FixedStep() override;
    void LateUpdate() override;

    // ---- missiles ----
    // A copy from the pool (or a new one) at the launch point, active and ready for FireMissile.
    AbstractMissile* SpawnMissile(const engine::Vec3& pos, const engine::Quat& rot);
    // The registry's side of a missile's life (called by the missile).
    void Launched(AbstractMissile* m);
    void Retired(AbstractMissile* m, double poolAfter);
    void TargetLost(AbstractMissile* m, Instrument* oldTarget);
    // Live missiles in creation order.
    std::vector<AbstractMissile*> LiveMissiles() const;
    // Live missiles aimed at a unit, in creation order.
    std::vector<AbstractMissile*> IncomingTo(const Instrument* target) const;
    int LiveMissileCount() const { return static_cast<int>(live_.size()); }
    // Every missile aimed at the unit loses it (flares, the evasive roll); within
    // `maxDistance` of the unit only when it is > 0. Returns how many.
    int DecoyMissilesAimedAt(const Instrument* target, float maxDistance = 0);

    // ---- gun rounds ----
    void FireBullet(TurretBullet bullet);
    // A round's speed from a standing gun, and how far it flies before it burns out (metres).
    float RoundSpeed() const;
    float GunReach() const { return RoundSpeed() * SampleBullet.LifeTime; }
    // What TurretBullet.HitGoalBody does: false when the round flies on (an ally).
    bool HitGoalBody(TurretBullet& bullet, Instrument* unit);
    int LiveBulletCount() const { return static_cast<int>(bullets_.size()); }
    const std::vector<TurretBullet>& Bullets() const { return bullets_; }

    // ---- hit volumes of the units ----
    void RegisterTarget(Instrument* unit, float radius);
    void UnregisterTarget(const Instrument* unit);

private:
    static std::uint64_t Key(const Instrument* unit);
    void StepBullets(float dt);
    void RemoveBullet(std::size_t index);
    void ReturnToPool(AbstractMissile* m);

    std::vector<engine::Handle<AbstractMissile>> live_;  // creation order
    std::unordered_map<std::uint64_t, std::vector<engine::Handle<AbstractMissile>>> incoming_;
    std::vector<engine::Handle<AbstractMissile>> pool_;
    std::uint64_t serial_ = 0;

    std::vector<TurretBullet> bullets_;
    engine::TriggerWorld world_;
    std::unordered_map<engine::VolumeId, std::size_t> bulletOfVolume_;
    struct Target {
        engine::Handle<Instrument> unit;
        engine::VolumeId volume = 0;
        std::uint64_t key = 0;
    };
    std::vector<Target> targets_;
    std::unordered_map<std::uint64_t, std::size_t> targetOfUnit_;  // unit key → index in targets_
    std::vector<engine::Handle<engine::GameObject>> tracers_;
};
