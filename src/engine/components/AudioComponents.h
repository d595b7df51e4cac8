#pragma once
// A sound source that follows its object, and the listener (usually on the
// active camera). Both go through the Kernel's audio back end, so they work
// the same with OpenAL and headless.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSourceComponent : public Behaviour {
public:
    std::string clip;  // WAV below the asset folder; a missing one is silent (and logged)
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnStart = false;
    bool spatial = true;
    AudioBus bus = AudioBus::Effects;

    AudioSourceComponent() = default;
    AudioSourceComponent(const AudioSourceComponent& o)
        : Behaviour(o),
          clip(o.clip),
          volume(o.volume),
          pitch(o.pitch),
          loop(o.loop),
          playOnStart(o.playOnStart),
          spatial(o.spatial),
          bus(o.bus) {}

    void OnCreate() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetClip(AudioClipPtr c);
    void SetPitch(float p);
    void SetVolume(float v);
    AudioSource* Source() { return source_.get(); }

    static void Register();

private:
    AudioSourcePtr source_;
};

class AudioListenerComponent : public Behaviour {
public:
    void LateUpdate() override;
    static void Register();
};

}  // namespace engine
