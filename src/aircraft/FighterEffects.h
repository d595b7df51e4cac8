#pragma once
// Puts the effect values the flight computes on a player fighter model
// (Fighter: smoke and fire rates, shock cones, engine glow, afterburner
// tint, trail clears, the quality's materials) onto the model's particle
// emitters, materials and trails, once per frame. Sits next to the
// Fighter on a model copied from a fighter-model template.
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class MeshRenderer;
class ParticleEmitter;
class TrailRenderer;
}  // namespace engine
class Fighter;

class FighterEffects : public engine::Behaviour {
public:
    // Finds the parts on this model (again: found again).
    void Bind();
    void OnEnable() override { clearTrails_ = true; }
    void LateUpdate() override;

    // The engine glow's tint for a "_MMultiplier" value (1 at rest, 2 at cruise).
    static engine::Color EngineGlow(const engine::Color& base, float multiplier);

    // Puts every renderer, emitter and trail below an object on a render layer.
    static void SetLayer(engine::GameObject* root, int layer);

    std::size_t TrailCount() const { return trails_.size(); }

private:
    Fighter* fighter_ = nullptr;
    std::vector<engine::MeshRenderer*> nozzles_, burners_;
    std::vector<engine::Color> nozzleBase_;
    std::vector<engine::ParticleEmitter*> smokes_, fires_, shocks_;
    std::vector<engine::TrailRenderer*> trails_;
    int trailClears_ = 0;
    int quality_ = -1;
    bool bound_ = false;
    bool clearTrails_ = true;  // shown again: no streak from where the model was
};
