#pragma once
// One effect template and each copy of it: its particle bursts, its sound
// (a clip picked from Clips), the pulse of its lens flare and the velocity it
// drifts with. Copies are reused: Begin() starts a copy again as if new.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioSourceComponent;
class LensFlareComponent;
class ParticleEmitter;
class Random;
class Transform;
}  // namespace engine

class SpecialEffectSample : public engine::Behaviour {
public:
    engine::Vec3 Velocity{0.f};
    float Volume = 1;
    float BrightnessMltplyr = 1;
    float LastKillBrightnessMltplyr = 1;
    engine::Curve curvFlareBrightness;
    float SoundProbabality = 1;
    float FlareProbabality = 1;
    float BrightnessRandomity = 0;
    std::vector<std::string> Clips;  // sound files below the assets; empty: silent
    double StartTime = 0;
    float LightIntensity = 0;  // the flare's pulse now (the lens overlay reads it)
    // Particles each emitter (in child order) throws out at the start.
    std::vector<int> Bursts;
    // Seconds each emitter keeps emitting at its rate (<= 0: as long as the copy lives).
    std::vector<float> EmitFor;
    // The template's brightness, before this copy's random share.
    float BaseBrightness = 1;

    // Found below the copy when it is first created.
    engine::LensFlareComponent* LensFlareEff = nullptr;
    engine::AudioSourceComponent* Audio = nullptr;
    std::vector<engine::ParticleEmitter*> Emitters;
    std::vector<engine::Transform*> transRandomRot;  // children named "RandomRot…"
    std::string ChosenClip;                          // the clip this copy plays ("" silent)

    // True while the kill camera shows (the kill camera fills it; empty: never).
    static std::function<bool()> KillCameraShowing;
    // The level's light multiplier (1 without a level).
    static float LevelLight();

    SpecialEffectSample() = default;
    // A copy finds its own parts when created, not the template's.
    SpecialEffectSample(const SpecialEffectSample& o);

    void OnCreate() override;
    // The copy starts: sound, random rotations, start time, brightness, bursts.
    void Begin(engine::Random& rng);
    void FixedStep() override;
    // The flare's brightness now (also what the flare shows).
    float FlareBrightness() const;

private:
    void Bind();
};
