/*
 * Ties scene objects to the audio back end. The source component creates a back-end source in
 * OnCreate, copies its settings into it and then forwards calls; the listener component reports
 * its transform in each LateUpdate. Without a back end source_ stays null and playback calls do
 * nothing.
 */
#include "engine/components/AudioComponents.h"

#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

void AudioSourceComponent::OnCreate() {
    if (IAudio* audio = Kernel().audio) source_ = audio->CreateSource();
    if (!source_) return;
    // The fields are copied here once. Later changes to volume or pitch have to go through the
    // setters to reach the source.
    if (!clip.empty()) source_->SetClip(AudioClip::LoadWav(AssetPath(clip)));
    source_->SetVolume(volume);
    source_->SetPitch(pitch);
    source_->SetLoop(loop);
    source_->SetSpatial(spatial);
    source_->SetBus(bus);
}

void AudioSourceComponent::OnEnable() {
    // Play needs the source from OnCreate, so that must have run before.
    if (playOnStart) Play();
}

void AudioSourceComponent::LateUpdate() {
    if (source_ && spatial) source_->SetPosition(transform()->Position());
}

void AudioSourceComponent::OnDisable() { Stop(); }

void AudioSourceComponent::Play() {
    if (source_) source_->Play();
}
void AudioSourceComponent::Stop() {
    if (source_) source_->Stop();
}
bool AudioSourceComponent::IsPlaying() const { return source_ && source_->IsPlaying(); }
// Replaces the sound only; the clip path field keeps its old text.
void AudioSourceComponent::SetClip(AudioClipPtr c) {
    if (source_) source_->SetClip(std::move(c));
}
void AudioSourceComponent::SetPitch(float p) {
    // Stored even without a source, so a value set before OnCreate is applied there.
    pitch = p;
    if (source_) source_->SetPitch(p);
}
void AudioSourceComponent::SetVolume(float v) {
    volume = v;
    if (source_) source_->SetVolume(v);
}

void AudioSourceComponent::Register() {
    ComponentRegistry::Register<AudioSourceComponent>("AudioSource")
        .Field("clip", &AudioSourceComponent::clip)
        .Field("volume", &AudioSourceComponent::volume)
        .Field("pitch", &AudioSourceComponent::pitch)
        .Field("loop", &AudioSourceComponent::loop)
        .Field("playOnStart", &AudioSourceComponent::playOnStart)
        .Field("spatial", &AudioSourceComponent::spatial);
}

void AudioListenerComponent::LateUpdate() {
    if (IAudio* audio = Kernel().audio) {
        // If several listeners are active, the last one updated wins.
        Transform* t = transform();
        audio->SetListener(t->Position(), t->Forward(), t->Up());
    }
}

void AudioListenerComponent::Register() { ComponentRegistry::Register<AudioListenerComponent>("AudioListener"); }

}  // namespace engine
