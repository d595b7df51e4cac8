/*
 * Runs one copy of an effect from its start until its owner takes it away. OnCreate finds the
 * copy's own parts once, Begin resets and starts them, and FixedStep then drifts the copy, stops
 * emitters whose time is up and pulses the flare. Velocity and Volume have to be set before Begin,
 * which reads the volume when it starts the sound. The copy never ends itself.
 */
#include "aircraft/SpecialEffectSample.h"

#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/base/Assets.h"
#include "engine/components/AudioComponents.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/world/LensFlareComponent.h"
#include "engine/world/ParticleEmitter.h"
#include "flow/LevelManager.h"

std::function<bool()> SpecialEffectSample::KillCameraShowing;

namespace {
// Searches the whole tree below t, also beneath a match, and compares only the start of the name,
// so numbered children count too.
void CollectRandomRot(engine::Transform* t, std::vector<engine::Transform*>& out) {
    for (engine::Transform* c : t->Children()) {
        if (c->gameObject()->Name().rfind("RandomRot", 0) == 0) out.push_back(c);
        CollectRandomRot(c, out);
    }
}
// Clips are read once and shared by every copy that plays them.
engine::AudioClipPtr Clip(const std::string& path) {
    static std::unordered_map<std::string, engine::AudioClipPtr> clips;
    engine::AudioClipPtr& c = clips[path];
    // A clip that came back null is tried again at the next request.
    if (!c) c = engine::AudioClip::LoadWav(engine::AssetPath(path));
    return c;
}
}  // namespace

// Leaves out the found parts and the running state, which start at their defaults. A new setting
// must be added to this list, or copies will lose the template's value.
SpecialEffectSample::SpecialEffectSample(const SpecialEffectSample& o)
    : Behaviour(o),
      Velocity(o.Velocity),
      Volume(o.Volume),
      BrightnessMltplyr(o.BrightnessMltplyr),
      LastKillBrightnessMltplyr(o.LastKillBrightnessMltplyr),
      curvFlareBrightness(o.curvFlareBrightness),
      SoundProbabality(o.SoundProbabality),
      FlareProbabality(o.FlareProbabality),
      BrightnessRandomity(o.BrightnessRandomity),
      Clips(o.Clips),
      Bursts(o.Bursts),
      EmitFor(o.EmitFor),
      BaseBrightness(o.BaseBrightness) {}

float SpecialEffectSample::LevelLight() { return LevelManager::Me ? LevelManager::Me->LightMltplyr : 1.f; }

void SpecialEffectSample::OnCreate() { Bind(); }

void SpecialEffectSample::Bind() {
    LensFlareEff = gameObject()->GetComponentInChildren<engine::LensFlareComponent>(true);
    Audio = gameObject()->GetComponentInChildren<engine::AudioSourceComponent>(true);
    Emitters = gameObject()->GetComponentsInChildren<engine::ParticleEmitter>(true);
    // Emptied first, because the collector only appends.
    transRandomRot.clear();
    CollectRandomRot(transform(), transRandomRot);
}

void SpecialEffectSample::Begin(engine::Random& rng) {
    ChosenClip.clear();
    if (Audio && !Clips.empty() && rng.Value() < SoundProbabality) {
        ChosenClip = Clips[static_cast<std::size_t>(rng.Range(0, static_cast<int>(Clips.size())))];
        Audio->SetClip(Clip(ChosenClip));
        Audio->SetPitch(rng.Range(0.9f, 1.1f));
        Audio->SetVolume(std::min(Volume, 1.f));
        Audio->Play();
    }
    for (engine::Transform* t : transRandomRot)
        t->SetLocalRotation(engine::QuatUtil::Euler(
            engine::Vec3(rng.Range(-180.f, 180.f), rng.Range(-180.f, 180.f), rng.Range(-180.f, 180.f))));
    StartTime = engine::Time::Now();
    // Starts from BaseBrightness, not from the last value, so reuse does not let the brightness
    // wander. With base 1 and randomness 0.2 it lies between 0.8 and 1.2.
    BrightnessMltplyr = BaseBrightness + rng.Range(-BrightnessRandomity, BrightnessRandomity);
    // With FlareProbabality 0.3 about seven starts in ten show no flare.
    if (rng.Value() < 1 - FlareProbabality) BrightnessMltplyr = 0;
    LightIntensity = LevelLight() * curvFlareBrightness.Evaluate(0);
    for (std::size_t i = 0; i < Emitters.size(); ++i) {
        engine::ParticleEmitter* e = Emitters[i];
        e->Restart();
        // Needed on reuse, since FixedStep may have switched this emitter off in its last run.
        e->SetEmitting(true);
        // Bursts may be shorter than the emitter list; the remaining emitters start without a
        // burst.
        if (i < Bursts.size() && Bursts[i] > 0)
            if (engine::ParticleSystem* s = e->System()) s->Emit(Bursts[i]);
    }
    if (LensFlareEff) LensFlareEff->brightness = FlareBrightness();
}

float SpecialEffectSample::FlareBrightness() const {
    const bool killCam = KillCameraShowing && KillCameraShowing();
    return LightIntensity * BrightnessMltplyr * (killCam ? LastKillBrightnessMltplyr : 1.f);
}

void SpecialEffectSample::FixedStep() {
    const float dt = engine::Time::Delta();
    transform()->SetPosition(transform()->Position() + Velocity * dt);
    const float age = static_cast<float>(engine::Time::Now() - StartTime);
    for (std::size_t i = 0; i < Emitters.size() && i < EmitFor.size(); ++i)
        if (EmitFor[i] > 0 && age > EmitFor[i]) Emitters[i]->SetEmitting(false);
    // Without a flare LightIntensity stays at the value Begin gave it.
    if (!LensFlareEff) return;
    LightIntensity = LevelLight() * curvFlareBrightness.Evaluate(age);
    LensFlareEff->brightness = FlareBrightness();
}
