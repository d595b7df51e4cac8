#pragma once
// One playing voice: a clip with pitch, volume and loop. Created by the audio
// back end (IAudio::CreateSource); owned by game code through a shared_ptr.
// Paused counts as not playing. Play() starts from the beginning (or from the
// position set with SetTime while stopped); UnPause() resumes.
#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/MathTypes.h"

namespace engine {

class AudioSource {
public:
    virtual ~AudioSource() = default;

    void SetClip(AudioClipPtr clip) {
        Stop();
        clip_ = std::move(clip);
    }
    const AudioClipPtr& Clip() const { return clip_; }

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    virtual bool IsPlaying() const = 0;
    bool IsPaused() const { return paused_; }
    // Play position in seconds of the clip.
    virtual double Time() const = 0;
    virtual void SetTime(double seconds) = 0;

    void SetPitch(float pitch) {
        pitch_ = std::clamp(pitch, 0.f, 10.f);
        Apply();
    }
    float Pitch() const { return pitch_; }
    void SetVolume(float volume) {
        volume_ = std::clamp(volume, 0.f, 1.f);
        Apply();
    }
    float Volume() const { return volume_; }
    // The mixer bus it plays on; the gain heard is Volume() x the bus's volume.
    void SetBus(AudioBus bus) {
        bus_ = bus;
        Apply();
    }
    AudioBus Bus() const { return bus_; }
    float Gain() const { return volume_ * AudioMixer::Volume(bus_); }
    // Pushes the current gain again (after a mixer change).
    void Refresh() { Apply(); }
    void SetLoop(bool loop) {
        loop_ = loop;
        Apply();
    }
    bool Loop() const { return loop_; }
    // Spatial sources sit at a world position; the others play as-is (the default).
    void SetSpatial(bool spatial) {
        spatial_ = spatial;
        Apply();
    }
    bool Spatial() const { return spatial_; }
    void SetPosition(Vec3 position) {
        position_ = position;
        Apply();
    }
    Vec3 Position() const { return position_; }

protected:
    // Pushes pitch, volume, loop and position to the back end.
    virtual void Apply() {}

    AudioClipPtr clip_;
    float pitch_ = 1, volume_ = 1;
    bool loop_ = false, spatial_ = false, paused_ = false;
    AudioBus bus_ = AudioBus::Effects;
    Vec3 position_{0, 0, 0};
};

using AudioSourcePtr = std::shared_ptr<AudioSource>;

}  // namespace engine
