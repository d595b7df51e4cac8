/*
 * Owns what is in flight: the missiles' lists and pool, the gun rounds, and the hit volumes that
 * rounds are tested against. Missiles move themselves and report through Launched, TargetLost and
 * Retired, while rounds are plain records moved by StepBullets in the fixed step and drawn by
 * LateUpdate. Targets and rounds sit in arrays with a map from key to index, and a removal moves
 * the last entry into the gap, so array and map must change together. Shots and hits of both
 * weapons end up in the same tallies.
 */
#include "forces/Munitions.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "forces/AbstractMissile.h"
#include "forces/CombatSounds.h"
#include "forces/Instrument.h"
#include "forces/SafeRotation.h"
#include "services/TarvikDebug.h"

using engine::VecUtil;

std::function<void(EffectName, engine::Transform*, const engine::Vec3&, bool)> Munitions::ShowFX;
std::function<void()> Munitions::PlayerHitByMissile, Munitions::PlayerHitByBullet;
std::function<float(const engine::Vec3&)> Munitions::TerrainY;
std::map<std::string, Munitions::WeaponStat> Munitions::Stats;
std::map<std::string, std::map<std::string, Munitions::WeaponStat>> Munitions::ByUnit;
std::map<std::string, Munitions::WeaponStat> Munitions::AtPlayer;
long long Munitions::NonFinite = 0;

namespace {
engine::Handle<Munitions> current_;
// Every round shares one owner, so rounds are never tested against each other.
constexpr std::uint64_t kBulletOwner = 1;
}  // namespace

Munitions* Munitions::Existing() { return current_.Get(); }

// Creates the object on demand, while Existing can return null; clean-up paths use Existing so
// that they do not bring a new one to life.
Munitions* Munitions::Me() {
    if (Munitions* m = current_.Get()) return m;
    return engine::GameObject::Create("Munitions")->AddComponent<Munitions>();
}

void Munitions::ResetStats() {
    Stats.clear();
    ByUnit.clear();
    AtPlayer.clear();
    NonFinite = 0;
}

// The player test comes before the kind test, because the player's aircraft would otherwise count
// as plain "aircraft". A ground unit whose number is outside the table is just "ground".
std::string Munitions::UnitKindOf(const Instrument* unit) {
    if (!unit) return "unknown";
    if (unit == Instrument::LocalPlayer) return "player";
    if (unit->Kind == FORCE_KIND::Air) return "aircraft";
    const int uid = unit->MyAIProps ? unit->MyAIProps->UID : -1;
    if (uid < 0 || uid >= static_cast<int>(CommonDB::GroundUnits.size())) return "ground";
    return CommonDB::GroundUnits[static_cast<std::size_t>(uid)].Name;
}

// One event goes into up to three tables. A missile from an aircraft that hits the player adds a
// hit to Stats, to ByUnit under "aircraft" and to AtPlayer. For a shot, the target is the one
// aimed at; for a hit, the one struck.
void Munitions::Tally(const std::string& weapon, const std::string& senderKind, const Instrument* target, bool hit) {
    WeaponStat& all = Stats[weapon];
    WeaponStat& unit = ByUnit[senderKind.empty() ? "unknown" : senderKind][weapon];
    (hit ? all.hits : all.shots) += 1;
    (hit ? unit.hits : unit.shots) += 1;
    if (target && target == Instrument::LocalPlayer) (hit ? AtPlayer[weapon].hits : AtPlayer[weapon].shots) += 1;
}

void Munitions::Effect(EffectName effect, engine::Transform* goal, const engine::Vec3& velocity) {
    if (ShowFX && goal) ShowFX(effect, goal, velocity, false);
}

void Munitions::PutEffect(EffectName effect, engine::Transform* goal) {
    if (ShowFX && goal) ShowFX(effect, goal, engine::Vec3(0.f), true);
}

std::uint64_t Munitions::Key(const Instrument* unit) {
    if (!unit) return 0;
    // The top bit keeps a unit's key apart from 0, the key of no unit, and from kBulletOwner. Slot
    // 3 with generation 7 gives 0x8000000300000007, so units that share a slot but differ in
    // generation have different keys.
    return (1ull << 63) | (static_cast<std::uint64_t>(unit->SlotIndex()) << 32) | unit->Generation();
}

void Munitions::OnCreate() {
    current_ = this;
    if (GameManager::Me) {
        MissileCheckPerFixedUpdate = GameManager::Me->MissileCheckPerFixedUpdate;
        if (MissileCheckPerFixedUpdate < 1) {
            TarvikDebug::LogWarning("MissileCheckPerFixedUpdate " + std::to_string(MissileCheckPerFixedUpdate) +
                                    " is below 1; missiles check every step");
            MissileCheckPerFixedUpdate = 1;
        }
    }
}

void Munitions::OnDestroy() {
    // The handle is compared even if its object already counts as destroyed, and a newer Munitions
    // that has taken over stays current.
    if (current_.GetEvenIfDestroyed() == this) current_.Reset();
}

// ------------------------------------------------------------------ missiles

AbstractMissile* Munitions::SpawnMissile(const engine::Vec3& pos, const engine::Quat& rot) {
    AbstractMissile* m = nullptr;
    // A pooled copy may have been destroyed while it waited; such handles are dropped until a live
    // one turns up or the pool is empty.
    while (!pool_.empty() && !m) {
        m = pool_.back().Get();
        pool_.pop_back();
    }
    if (m) {
        engine::Transform* t = m->transform();
        // The copy is placed before it is activated, so it does not appear where its last flight
        // ended. It stays Spent, and so does not move, until FireMissile is called.
        t->SetPositionAndRotation(pos, rot);
        m->gameObject()->SetActive(true);
        return m;
    }
    engine::GameObject* tpl = engine::Prefabs::Get("Missile");
    // Without a template, a bare object is made. It has no model parts, which AbstractMissile
    // allows for.
    engine::GameObject* go = tpl ? engine::GameObject::Instantiate(tpl, pos, rot)
                                 : engine::GameObject::Create("Missile");
    go->SetTag("Missile");
    go->SetActive(true);
    m = go->GetComponent<AbstractMissile>();
    if (!m) m = go->AddComponent<AbstractMissile>();
    return m;
}

void Munitions::Launched(AbstractMissile* m) {
    // The fresh number also tells this flight from the copy's earlier ones, which Retired relies
    // on.
    m->Serial = ++serial_;
    live_.push_back(m);
    Tally(m->Kind, m->SenderKind, m->GoalBody.Get(), false);
    if (Instrument* goal = m->GoalBody.Get()) incoming_[Key(goal)].push_back(m);
}

namespace {
void Erase(std::vector<engine::Handle<AbstractMissile>>& list, const AbstractMissile* m) {
    const engine::Handle<AbstractMissile> h(const_cast<AbstractMissile*>(m));
    auto it = std::find(list.begin(), list.end(), h);
    if (it != list.end()) list.erase(it);  // keeps the creation order of the rest
}
}  // namespace

void Munitions::TargetLost(AbstractMissile* m, Instrument* oldTarget) {
    if (!oldTarget) return;
    auto it = incoming_.find(Key(oldTarget));
    if (it == incoming_.end()) return;
    Erase(it->second, m);
    // Empty lists are erased so that the map does not collect keys of past targets.
    if (it->second.empty()) incoming_.erase(it);
}

void Munitions::Retired(AbstractMissile* m, double poolAfter) {
    Erase(live_, m);
    // A live target leads straight to its list. Otherwise the key cannot be worked out, so all the
    // lists are searched for the missile.
    if (Instrument* goal = m->GoalBody.Get()) TargetLost(m, goal);
    else {
        // The target is gone: its list goes with the next look-up of a live key.
        for (auto it = incoming_.begin(); it != incoming_.end();) {
            Erase(it->second, m);
            it = it->second.empty() ? incoming_.erase(it) : std::next(it);
        }
    }
    // The delayed call holds a handle and the serial, not the bare pointer. If flight 7 is over
    // and the copy is fired again as flight 8 before the delay ends, the call for 7 finds another
    // serial and leaves the copy out of the pool.
    const engine::Handle<AbstractMissile> h(m);
    const std::uint64_t serial = m->Serial;
    Invoke(
        [this, h, serial] {
            if (AbstractMissile* mm = h.Get(); mm && mm->Spent && mm->Serial == serial) ReturnToPool(mm);
        },
        poolAfter);
}

void Munitions::ReturnToPool(AbstractMissile* m) {
    m->gameObject()->SetActive(false);
    pool_.push_back(m);
}

std::vector<AbstractMissile*> Munitions::LiveMissiles() const {
    std::vector<AbstractMissile*> out;
    out.reserve(live_.size());
    for (const auto& h : live_)
        if (AbstractMissile* m = h.Get(); m && !m->Spent) out.push_back(m);
    return out;
}

// Returns a fresh vector in launch order, so a caller may change missiles' targets while walking
// it. Spent missiles and those that now have another target are filtered out.
std::vector<AbstractMissile*> Munitions::IncomingTo(const Instrument* target) const {
    std::vector<AbstractMissile*> out;
    auto it = incoming_.find(Key(target));
    if (it == incoming_.end()) return out;
    for (const auto& h : it->second)
        if (AbstractMissile* m = h.Get(); m && !m->Spent && m->GoalBody.Get() == target) out.push_back(m);
    return out;
}

int Munitions::DecoyMissilesAimedAt(const Instrument* target, float maxDistance) {
    if (!target) return 0;
    int n = 0;
    const engine::Vec3 at = target->transform()->Position();
    for (AbstractMissile* m : IncomingTo(target)) {
        // A maxDistance of 0 or less means no limit. With 100, a missile at exactly 100 keeps its
        // target.
        if (maxDistance > 0 && VecUtil::SqrMagnitude(m->transform()->Position() - at) >= maxDistance * maxDistance)
            continue;
        // This edits the target's list through TargetLost, which is why the loop runs over the
        // copy from IncomingTo.
        m->LoseTarget();
        ++n;
    }
    return n;
}

// ------------------------------------------------------------------ hit volumes

void Munitions::RegisterTarget(Instrument* unit, float radius) {
    if (!unit) return;
    const std::uint64_t key = Key(unit);
    // A radius that is not finite or not above zero falls back to 5.
    if (!std::isfinite(radius) || radius <= 0) radius = 5;
    // Registering a unit again only changes the size of its volume, so a unit has one entry and a
    // round cannot meet it twice.
    if (auto it = targetOfUnit_.find(key); it != targetOfUnit_.end()) {
        world_.SetShape(targets_[it->second].volume, engine::TriggerShape::Sphere(radius));
        return;
    }
    Target t;
    t.unit = unit;
    t.key = key;
    t.volume = world_.Add(engine::TriggerShape::Sphere(radius), key);
    world_.SetPose(t.volume, unit->transform()->Position(), unit->transform()->Rotation());
    // The index is taken before the push, when the size is the new entry's position.
    targetOfUnit_[key] = targets_.size();
    targets_.push_back(t);
}

void Munitions::UnregisterTarget(const Instrument* unit) {
    auto it = targetOfUnit_.find(Key(unit));
    if (it == targetOfUnit_.end()) return;
    const std::size_t i = it->second;
    world_.Remove(targets_[i].volume);
    targetOfUnit_.erase(it);
    // Removing entry 1 of 4 moves entry 3 into its place and points that unit's key at 1. The last
    // entry needs no move.
    if (i + 1 != targets_.size()) {
        targets_[i] = targets_.back();
        targetOfUnit_[targets_[i].key] = i;
    }
    targets_.pop_back();
}

// ------------------------------------------------------------------ gun rounds

float Munitions::RoundSpeed() const { return SampleBullet.Speed * 10 * CommonDB::FighterSpeedMltplyr; }

void Munitions::FireBullet(TurretBullet b) {
    // Refused before a volume is added, so a bad pose does not reach the trigger world.
    if (!safe_rotation::Finite(b.Position) || !safe_rotation::Finite(b.Rotation) || !std::isfinite(b.Speed)) {
        ++NonFinite;
        TarvikDebug::LogError("A gun round with a non-finite pose was not fired");
        return;
    }
    // Rounds live on the physics clock, whichever phase fired them.
    const double now = engine::Time::FixedTime();
    // The speed the caller put in is added to the round's own speed.
    b.Speed = RoundSpeed() + b.Speed;
    b.LifeTime = SampleBullet.LifeTime;
    b.DieTime = now + b.LifeTime;
    b.Spent = false;
    // A capsule along the path of one step, so a fast round cannot pass through a unit between steps.
    const float len = std::max(0.f, b.Speed) * engine::Time::FixedDelta();
    const float r = SampleBullet.Radius;
    // The capsule trails behind the round: at speed 500 and a step of 0.02 s, len is 10, and a
    // radius of 0.5 gives height 11 centred 5 behind the position. After a move it covers the path
    // just flown.
    b.Volume = world_.Add(engine::TriggerShape::Capsule(r, len + 2 * r, 2, {0.f, 0.f, -0.5f * len}), kBulletOwner);
    world_.SetPose(b.Volume, b.Position, b.Rotation);
    // As with targets, the index is the position the push below will fill.
    bulletOfVolume_[b.Volume] = bullets_.size();
    if (b.SenderKind.empty()) b.SenderKind = UnitKindOf(b.SenderInstrument.Get());
    Tally(b.Kind, b.SenderKind, b.GoalBody.Get(), false);
    bullets_.push_back(std::move(b));
}

bool Munitions::HitGoalBody(TurretBullet& b, Instrument* unit) {
    // A round can touch several units in one step; the first valid hit spends it and later events
    // are ignored.
    if (b.Spent || !unit) return false;
    // A round without a pilot gets a team different from the unit's, so it can hit anyone. A round
    // that meets its own team is not spent and flies on.
    const int senderTeam = b.SenderPilot ? b.SenderPilot->Team : (unit->Team() + 1);
    if (senderTeam == unit->Team()) return false;
    engine::Transform* ut = unit->transform();
    if (unit == Instrument::LocalPlayer) {
        if (PlayerHitByBullet) PlayerHitByBullet();
    } else {
        engine::Random& rng = EffectRandom();
        const engine::Vec3 v = ut->Forward() * (unit->Speed * 0.8f);
        // The three chances are drawn separately, so a hit may show several effects; none appear
        // in 0.2 × 0.5 × 0.8 = 8% of hits.
        if (rng.Value() < 0.8f) Effect(EffectName::TurretSpark, ut, v);
        if (rng.Value() < 0.5f) Effect(EffectName::TurretDerbis, ut, v);
        if (rng.Value() < 0.2f) PutEffect(EffectName::Blast, ut);
    }
    b.Spent = true;
    Tally(b.Kind, b.SenderKind, unit, true);
    CombatSounds::PlayAt(CombatSound::Hit, ut->Position());
    unit->ApplyDamage(b.SenderPilot, b.SenderInstrument.Get(), b.Damage, b.TurretId);
    return true;
}

void Munitions::RemoveBullet(std::size_t i) {
    // The volume and its map entry go first, while bullets_[i] is still the round being removed.
    world_.Remove(bullets_[i].Volume);
    bulletOfVolume_.erase(bullets_[i].Volume);
    if (i + 1 != bullets_.size()) {
        bullets_[i] = std::move(bullets_.back());
        bulletOfVolume_[bullets_[i].Volume] = i;
    }
    bullets_.pop_back();
}

// The order matters: rounds move, targets follow their units, the world is stepped on those poses,
// hits are dealt, and only then are rounds removed. Hits merely mark a round Spent, so the indices
// in bulletOfVolume_ hold while the events are worked through.
void Munitions::StepBullets(float dt) {
    const double now = engine::Time::FixedTime();
    for (TurretBullet& b : bullets_) {
        b.Position += (b.Rotation * VecUtil::Forward) * (b.Speed * dt);
        world_.SetPose(b.Volume, b.Position, b.Rotation);
    }
    for (std::size_t i = 0; i < targets_.size();) {
        Instrument* u = targets_[i].unit.Get();
        if (!u) {
            // The unit was destroyed: its volume goes, the last entry takes its place.
            world_.Remove(targets_[i].volume);
            targetOfUnit_.erase(targets_[i].key);
            if (i + 1 != targets_.size()) {
                targets_[i] = targets_.back();
                targetOfUnit_[targets_[i].key] = i;
            }
            targets_.pop_back();
            // The index stays put, because the entry moved into this place has not been looked at
            // yet.
            continue;
        }
        // A dead or inactive unit keeps its entry with the volume switched off, so it can be hit
        // again once it is revived.
        world_.SetEnabled(targets_[i].volume, u->gameObject()->ActiveInHierarchy() && !u->IsDead);
        world_.SetPose(targets_[i].volume, u->transform()->Position(), u->transform()->Rotation());
        ++i;
    }
    // Enter events come sorted, so hits happen in the same order on every run.
    const std::vector<engine::TriggerEnter>& events = world_.Step();
    for (const engine::TriggerEnter& e : events) {
        const bool aBullet = e.ownerA == kBulletOwner, bBullet = e.ownerB == kBulletOwner;
        if (aBullet == bBullet) continue;  // two units
        const engine::VolumeId bv = aBullet ? e.a : e.b;
        const std::uint64_t unitKey = aBullet ? e.ownerB : e.ownerA;
        auto bi = bulletOfVolume_.find(bv);
        auto ti = targetOfUnit_.find(unitKey);
        // Dealing damage can run a unit's death path, so both sides are looked up afresh for each
        // event and a missing one is skipped.
        if (bi == bulletOfVolume_.end() || ti == targetOfUnit_.end()) continue;
        HitGoalBody(bullets_[bi->second], targets_[ti->second].unit.Get());
    }
    // Going backwards, the round that RemoveBullet moves into the gap has already been checked.
    for (std::size_t i = bullets_.size(); i-- > 0;)
        if (bullets_[i].Spent || now >= bullets_[i].DieTime || !safe_rotation::Finite(bullets_[i].Position)) {
            if (!safe_rotation::Finite(bullets_[i].Position)) ++NonFinite;
            RemoveBullet(i);
        }
}

void Munitions::FixedStep() { StepBullets(engine::Time::Delta()); }

// Tracers are matched to rounds by position in the array, not for life: when a round is removed,
// another may take over its tracer. Nothing about a particular round should be stored on a tracer.
void Munitions::LateUpdate() {
    if (!ShowTracers) return;
    engine::GameObject* tpl = nullptr;
    std::size_t shown = 0;
    for (const TurretBullet& b : bullets_) {
        // The set grows only when more rounds are in the air than ever before, and the template is
        // fetched only then.
        if (shown == tracers_.size()) {
            if (!tpl) tpl = engine::Prefabs::Get("Bullet");
            if (!tpl) break;
            tracers_.push_back(engine::GameObject::Instantiate(tpl, b.Position, b.Rotation));
        }
        engine::GameObject* go = tracers_[shown].Get();
        // A tracer object destroyed elsewhere is replaced in its slot.
        if (!go) {
            tracers_[shown] = engine::GameObject::Instantiate(tpl ? tpl : engine::Prefabs::Get("Bullet"), b.Position,
                                                              b.Rotation);
            go = tracers_[shown].Get();
            if (!go) break;
        }
        go->transform()->SetPositionAndRotation(b.Position, b.Rotation);
        go->SetActive(true);
        ++shown;
    }
    // Tracers left over from a busier frame are hidden and kept for later rounds.
    for (std::size_t i = shown; i < tracers_.size(); ++i)
        if (engine::GameObject* go = tracers_[i].Get()) go->SetActive(false);
}
