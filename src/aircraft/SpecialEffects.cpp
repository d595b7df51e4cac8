/*
 * Shows effects at a goal and recycles their copies. ShowFXOn checks the request, gets a copy
 * through Take, starts it and notes its end time in live_; Update later passes expired copies to
 * Retire, which puts them into the pool that Take draws from first. Each effect has its own pool,
 * indexed by its number like Samples and the rules. Handles are used throughout, because a copy
 * can be destroyed along with the unit it is attached to.
 */
#include "aircraft/SpecialEffects.h"

#include <algorithm>

#include "aircraft/LensDirt.h"
#include "aircraft/Player.h"
#include "aircraft/SpecialEffectSample.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/world/ParticleEmitter.h"
#include "forces/AIAirForce.h"
#include "forces/Munitions.h"
#include "services/TarvikDebug.h"

SpecialEffects* SpecialEffects::Me = nullptr;
std::function<void()> SpecialEffects::ShowLensOil;

const SpecialEffects::Rule& SpecialEffects::RuleOf(EffectName e) {
    // The rows are found by the effect's number, so their order has to follow EffectName.
    static const std::array<Rule, EffectNameCount> rules = {{
        {1, -1, false, 0, false},    // TurretSpark
        {10, 1, false, 0, false},    // SmokeBlack
        {5, 3, true, 0.5f, false},   // ExplosionSmall
        {10, 4, true, 1, true},      // ExplosionBig
        {10, 4, true, 1, true},      // ExplosionHuge
        {5, 1, true, 0, false},      // ExplosionSmallPlayer
        {10, 1, true, 0, false},     // ExplosionBigPlayer
        {5, 2, false, 0, false},     // Flare
        {2, 1, false, 0, false},     // TurretDerbis
        {1, 1, false, 0.1f, false},  // Blast
    }};
    // A number out of range gets the first or last row instead of reading past the table.
    const int i = std::clamp(static_cast<int>(e), 0, EffectNameCount - 1);
    return rules[static_cast<std::size_t>(i)];
}

void SpecialEffects::OnCreate() { Me = this; }

void SpecialEffects::OnDestroy() {
    // Another instance may have taken over Me by now, and its entry must stay.
    if (Me == this) Me = nullptr;
    for (engine::GameObject* t : Samples)
        if (t) engine::GameObject::Destroy(t);
    Samples = {};
}

void SpecialEffects::Install() {
    // The hook can outlive this object, so it holds a handle and does nothing once the object is
    // gone.
    const engine::Handle<SpecialEffects> self(this);
    Munitions::ShowFX = [self](EffectName e, engine::Transform* goal, const engine::Vec3& v, bool attach) {
        SpecialEffects* fx = self.Get();
        if (!fx) return;
        if (attach) fx->PutFXOn(e, goal);
        else fx->ShowFXOn(e, goal, v);
    };
}

// Returns null when nothing is shown: no goal, an unknown number, no spark point, or no usable
// template. Lens dirt, shake and oil follow only after a copy has really started.
engine::GameObject* SpecialEffects::ShowFXOn(EffectName e, engine::Transform* goal, const engine::Vec3& velocity) {
    if (!goal) return nullptr;
    const int index = static_cast<int>(e);
    if (index < 0 || index >= EffectNameCount) {
        TarvikDebug::LogWarning("Effects: no effect numbered " + std::to_string(index));
        return nullptr;
    }
    engine::Random& rng = EffectRandom();
    const Rule& rule = RuleOf(e);
    engine::Vec3 pos = goal->Position();
    engine::Quat rot{1, 0, 0, 0};
    float volume = rule.volume;
    switch (e) {
        case EffectName::TurretSpark: {
            // Sparks fly only off aircraft, at one of the points their skin offers.
            const AIAirForce* air = goal->gameObject()->GetComponent<AIAirForce>();
            if (!air || air->SparkPositions.empty()) return nullptr;
            const engine::Transform* at = air->SparkPositions[static_cast<std::size_t>(
                rng.Range(0, static_cast<int>(air->SparkPositions.size())))];
            if (!at) return nullptr;
            pos = at->Position();
            const float x = static_cast<float>(rng.Range(-180, 180)), y = static_cast<float>(rng.Range(-180, 180)),
                        z = static_cast<float>(rng.Range(-180, 180));
            rot = engine::QuatUtil::Euler(engine::Vec3(x, y, z));
            // Four sparks in five are silent; the others get a volume between 0.1 and 0.5 in place
            // of the rule's.
            volume = rng.Value() < 0.8f ? 0.f : rng.Range(0.1f, 0.5f);
            break;
        }
        case EffectName::Flare: rot = engine::QuatUtil::Euler(engine::Vec3(0, -1, 0)); break;
        case EffectName::TurretDerbis: rot = goal->Rotation(); break;
        default: break;
    }
    if (!Samples[static_cast<std::size_t>(index)]) return nullptr;
    SpecialEffectSample* fx = Take(e, pos, rot);
    if (!fx) return nullptr;
    // A pooled copy still carries the velocity and volume of its last use, so both are replaced
    // before Begin.
    fx->Velocity = velocity;
    fx->Volume = volume;
    fx->Begin(rng);
    const double now = engine::Time::Now();
    if (rule.lens && lensDirt) lensDirt->Offer(fx, now);
    live_.push_back({fx, e, now + rule.lifetime});
    ++Spawned;
    // The shake falls with distance, but anything nearer than 60 counts as 60: a shake of 1 gives
    // about 0.018 there and 0.005 at 220. It replaces the present CamHitNoise and is not added to
    // it.
    if (rule.shake > 0.01f)
        if (Player* p = Player::Me) {
            const float r = engine::VecUtil::Distance(fx->transform()->Position(), p->transform()->Position());
            p->CamHitNoise = 1.1f * rule.shake / std::max(r, 60.f);
            if (rule.lensOil && r < 30) {
                ++LensOilShown;
                if (ShowLensOil) ShowLensOil();
            }
        }
    return fx->gameObject();
}

// The copy gets no velocity of its own, since it moves with the goal it is attached to.
engine::GameObject* SpecialEffects::PutFXOn(EffectName e, engine::Transform* goal) {
    engine::GameObject* go = ShowFXOn(e, goal, engine::Vec3(0.f));
    if (go) go->transform()->SetParent(goal, true);
    return go;
}

// Expects a valid effect number with a template in Samples; ShowFXOn has checked both. The copy
// retired last is reused first.
SpecialEffectSample* SpecialEffects::Take(EffectName e, const engine::Vec3& pos, const engine::Quat& rot) {
    auto& pool = pool_[static_cast<std::size_t>(e)];
    while (!pool.empty()) {
        SpecialEffectSample* fx = pool.back().Get();
        pool.pop_back();
        if (!fx) continue;  // destroyed while pooled (a scene change)
        // Placed before it is switched on, so it does not appear at the spot of its last use.
        fx->transform()->SetPositionAndRotation(pos, rot);
        fx->gameObject()->SetActive(true);
        return fx;
    }
    engine::GameObject* go = engine::GameObject::Instantiate(Samples[static_cast<std::size_t>(e)], pos, rot);
    SpecialEffectSample* fx = go ? go->GetComponent<SpecialEffectSample>() : nullptr;
    if (!fx) {
        TarvikDebug::LogError("Effects: the template of " + EffectNameText(e) + " has no effect sample");
        // A copy without the component could never be tracked or retired, so it is removed at
        // once.
        if (go) engine::GameObject::Destroy(go);
    }
    return fx;
}

void SpecialEffects::Retire(SpecialEffectSample* fx, EffectName e) {
    // The lens must let go of the copy, which may soon return as a different explosion.
    if (lensDirt && lensDirt->effExplosion.Get() == fx) lensDirt->effExplosion.Reset();
    engine::GameObject* go = fx->gameObject();
    go->SetActive(false);
    // Taken off its goal, so that the pooled copy does not go down with that unit.
    go->transform()->SetParent(nullptr, true);
    pool_[static_cast<std::size_t>(e)].push_back(fx);
    ++Retired;
}

// Closes the gaps in live_ in a single pass: kept never runs ahead of i, so no unread entry is
// overwritten. Of three copies with the middle one expired, the third moves to place 1 and the
// list shrinks to two.
void SpecialEffects::Update() {
    const double now = engine::Time::Now();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Live& l = live_[i];
        SpecialEffectSample* fx = l.fx.Get();
        if (!fx) {
            ++Dropped;  // gone with the unit it rode on
            continue;
        }
        if (now >= l.until) {
            Retire(fx, l.name);
            continue;
        }
        live_[kept++] = l;
    }
    live_.resize(kept);
}

int SpecialEffects::LiveCount() const {
    // Copies destroyed since the last Update are still listed, so the handles are checked instead
    // of taking the list's size.
    return static_cast<int>(std::count_if(live_.begin(), live_.end(), [](const Live& l) { return l.fx.Get(); }));
}

int SpecialEffects::PooledCount(EffectName e) const {
    const auto& pool = pool_[static_cast<std::size_t>(e)];
    return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const auto& h) { return h.Get(); }));
}

// Adds up the running copies only; pooled ones are left out.
std::size_t SpecialEffects::ParticleCount() const {
    std::size_t n = 0;
    for (const Live& l : live_)
        if (const SpecialEffectSample* fx = l.fx.Get())
            for (const engine::ParticleEmitter* e : fx->Emitters)
                if (const engine::ParticleSystem* s = e->System()) n += s->ParticleCount();
    return n;
}
