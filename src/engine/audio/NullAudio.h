#pragma once
// No device: sources keep time by real delta × pitch, so a clip ends after
// length ÷ pitch and a looping one wraps.
//
// Given a file, it also mixes what would play into it: mono 16-bit WAV at
// kMixRate, each voice at its gain (its volume × its bus × the master volume;
// a spatial one falling with the listener's distance as OpenAL's clamped
// inverse model does by default). So a run on a machine without a sound card
// can be listened to, and a test can measure its mix.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class NullAudio final : public IAudio {
public:
    static constexpr int kMixRate = 22050;

    // What the mix holds so far, overall and by clip name.
    struct MixStats {
        double seconds = 0;
        double rms = 0;  // of the whole mix, full scale 1
        float peak = 0;  // before clipping
        struct Clip {
            double energy = 0;       // the sum of its squared contributions
            double firstHeard = -1;  // mix time of its first non-silent contribution (-1: never)
        };
        std::map<std::string, Clip> clips;
    };

    NullAudio() = default;
    // Mixes into `wavPath`, written by WriteMix() (or when the back end goes).
    explicit NullAudio(std::string wavPath);
    ~NullAudio() override;

    void Update(double realDelta) override;
    AudioSourcePtr CreateSource() override;
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void SetMasterVolume(float volume) override { master_ = std::clamp(volume, 0.f, 1.f); }
    float MasterVolume() const override { return master_; }
    bool IsHeadless() const override { return true; }
    Vec3 ListenerPosition() const { return listenerPos_; }

    bool Mixing() const { return !mixPath_.empty(); }
    const MixStats& Mix() const { return stats_; }
    // Writes the mix so far; false (and a log line) when the file cannot be written.
    bool WriteMix();

private:
    class Source;
    std::vector<std::weak_ptr<Source>> sources_;
    float master_ = 1;
    Vec3 listenerPos_{0, 0, 0}, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
    std::string mixPath_;
    std::vector<std::int16_t> mix_;
    std::vector<float> frame_;  // one update's mix before quantising
    double sumSquares_ = 0;
    bool written_ = false;
    MixStats stats_;
};

}  // namespace engine
