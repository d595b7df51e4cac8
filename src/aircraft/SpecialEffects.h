#pragma once
// The mission's effects service: short-lived copies of the effect templates
// (sparks, smoke, explosions, flares, debris, blasts) spawned where the
// weapons, missiles and units ask, drifting with a velocity or riding on their
// unit, each with its sound and lens-flare pulse; nearby blasts shake the
// player's camera, bright ones light the lens overlay, a big one close by
// puts oil on the lens. Copies are pooled per effect and held by handles, so a
// copy that died with the unit it rode on is simply dropped. The templates are
// data (effects/effects.json). Everything runs headless; only drawing is skipped.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/math/Json.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "forces/EffectName.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class LensDirt;
class SpecialEffectSample;

class SpecialEffects : public engine::Behaviour {
public:
    static SpecialEffects* Me;

    // What ShowFXOn does for each effect.
    struct Rule {
        double lifetime;
        float volume;  // < 0: the spark's chance (0 with probability 0.8, else 0.1..0.5)
        bool lens;     // lights the lens overlay
        float shake;   // camera shake strength d
        bool lensOil;
    };
    static const Rule& RuleOf(EffectName e);

    // One template per effect name, by number (null: that effect shows nothing).
    std::array<engine::GameObject*, EffectNameCount> Samples{};
    LensDirt* lensDirt = nullptr;
    // The oil on the lens (the HUD fills it; empty: counted only).
    static std::function<void()> ShowLensOil;

    engine::GameObject* ShowFXOn(EffectName effectName, engine::Transform* goalBody, const engine::Vec3& velocity);
    engine::GameObject* ShowFXOn(EffectName effectName, engine::Transform* goalBody) {
        return ShowFXOn(effectName, goalBody, engine::Vec3(0.f));
    }
    engine::GameObject* PutFXOn(EffectName effectName, engine::Transform* goalBody);

    // The templates from data; false (logged, templates left as they were) when the file is bad.
    bool LoadTemplates(const std::string& assetPath = "effects/effects.json");
    bool LoadTemplatesFromText(const std::string& text, const std::string& source);
    // Makes this the munitions' effects service.
    void Install();

    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

    // ---- what the service holds (the run report and the tests read it) ----
    int LiveCount() const;
    int PooledCount(EffectName e) const;
    long long Spawned = 0, Retired = 0, Dropped = 0;  // dropped: died with their unit
    int LensOilShown = 0;
    // The live copies' particles now.
    std::size_t ParticleCount() const;

private:
    struct Live {
        engine::Handle<SpecialEffectSample> fx;
        EffectName name;
        double until;
    };
    SpecialEffectSample* Take(EffectName e, const engine::Vec3& pos, const engine::Quat& rot);
    void Retire(SpecialEffectSample* fx, EffectName e);
    engine::GameObject* BuildTemplate(EffectName e, const engine::Json& def, std::string& error);

    std::vector<Live> live_;
    std::array<std::vector<engine::Handle<SpecialEffectSample>>, EffectNameCount> pool_;
};
