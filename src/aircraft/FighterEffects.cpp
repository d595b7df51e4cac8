/*
 * Carries the values held in a Fighter over to the renderers, emitters and trails of its model.
 * Bind caches the parts in lists that follow the order of the Fighter's own Smokes, Fires and
 * Shocks, and LateUpdate, which binds on its first run, walks both sides by index. Rates, alphas
 * and tints are written each frame, while quality and trail clears are applied when they change.
 * The pointers stay cached, so a rebuilt model needs Bind again.
 */
#include "aircraft/FighterEffects.h"

#include <algorithm>

#include "aircraft/Fighter.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"

namespace {
template <class T>
std::vector<T*> Under(engine::Transform* root, const char* group) {
    engine::Transform* g = root ? root->Find(group) : nullptr;
    return g ? g->gameObject()->GetComponentsInChildren<T>(true) : std::vector<T*>{};
}
}  // namespace

engine::Color FighterEffects::EngineGlow(const engine::Color& base, float multiplier) {
    // Multiplier 1 gives a factor of 0.65 and 2 gives 0.95; the upper limit of 1.6 is reached at
    // about 4.2. Alpha is left alone.
    const float k = std::clamp(0.35f + 0.3f * multiplier, 0.2f, 1.6f);
    return engine::Color(base.r * k, base.g * k, base.b * k, base.a);
}

void FighterEffects::SetLayer(engine::GameObject* root, int layer) {
    for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>(true)) r->layer = layer;
    // Emitters and trails read their layer when their render object is made:
    // one that exists already is moved too.
    for (auto* e : root->GetComponentsInChildren<engine::ParticleEmitter>(true)) {
        e->layer = layer;
        if (engine::ParticleSystem* p = e->System()) p->layer = layer;
    }
    for (auto* t : root->GetComponentsInChildren<engine::TrailRenderer>(true)) {
        t->layer = layer;
        if (engine::Trail* tr = t->GetTrail()) tr->layer = layer;
    }
}

void FighterEffects::Bind() {
    bound_ = true;
    fighter_ = GetComponent<Fighter>();
    engine::Transform* model = fighter_ && fighter_->FighterModel ? fighter_->FighterModel : transform();
    nozzles_ = Under<engine::MeshRenderer>(model, "Nozzles");
    burners_ = Under<engine::MeshRenderer>(model, "AfterBurners");
    nozzleBase_.clear();
    // The colour is kept from bind time, so each frame scales this base and not the previous
    // frame's result, which would drift.
    for (auto* r : nozzles_) nozzleBase_.push_back(r->SharedMaterial() ? r->SharedMaterial()->GetMainColor() : engine::Color(1, 1, 1, 1));
    smokes_.clear();
    fires_.clear();
    shocks_.clear();
    if (fighter_) {
        // Null emitters are stored too: dropping them would shift the later indexes against the
        // Fighter's list. LateUpdate tests for null instead.
        for (auto& s : fighter_->Smokes) smokes_.push_back(s.emitter);
        for (auto& s : fighter_->Fires) fires_.push_back(s.emitter);
        for (auto& s : fighter_->Shocks) shocks_.push_back(s.emitter);
        trailClears_ = fighter_->TrailClears;
    }
    trails_ = model->gameObject()->GetComponentsInChildren<engine::TrailRenderer>(true);
    // No quality level matches -1, so the next LateUpdate puts the materials on again.
    quality_ = -1;
}

void FighterEffects::LateUpdate() {
    if (!bound_) Bind();
    if (!fighter_) return;
    Fighter& f = *fighter_;
    if (quality_ != f.QualityLevel) {
        quality_ = f.QualityLevel;
        f.ApplyQuality(quality_);
    }
    for (std::size_t i = 0; i < smokes_.size() && i < f.Smokes.size(); ++i)
        if (smokes_[i]) {
            smokes_[i]->SetRateMultiplier(f.Smokes[i].Rate);
            smokes_[i]->SetStartAlpha(f.SmokeStartAlpha);
        }
    for (std::size_t i = 0; i < fires_.size() && i < f.Fires.size(); ++i)
        if (fires_[i]) {
            fires_[i]->SetRateMultiplier(f.Fires[i].Rate);
            fires_[i]->SetStartAlpha(f.SmokeStartAlpha);
        }
    for (std::size_t i = 0; i < shocks_.size() && i < f.Shocks.size(); ++i)
        if (shocks_[i]) {
            shocks_[i]->SetRate(f.Shocks[i].rate);
            shocks_[i]->SetStartAlpha(f.Shocks[i].alpha);
        }
    for (std::size_t i = 0; i < nozzles_.size(); ++i) {
        // With fewer multipliers than nozzles the last one is reused: a single 1.5 drives both
        // nozzles. The empty test also keeps size() - 1 from wrapping around.
        const float m = f.EngineMultipliers.empty() ? 1.f : f.EngineMultipliers[std::min(i, f.EngineMultipliers.size() - 1)];
        if (engine::Material* mat = nozzles_[i]->InstanceMaterial()) {
            mat->SetFloat("_MMultiplier", m);
            mat->SetMainColor(EngineGlow(nozzleBase_[i], m));
        }
    }
    for (engine::MeshRenderer* r : burners_)
        if (engine::Material* mat = r->InstanceMaterial()) mat->SetColor("_TintColor", f.AfterBurnerTint);
    // The counter is compared, not counted down, so several clears between two frames lead to one
    // Clear.
    if (f.TrailClears != trailClears_ || clearTrails_) {
        trailClears_ = f.TrailClears;
        clearTrails_ = false;
        for (engine::TrailRenderer* t : trails_) t->Clear();
    }
}
