#pragma once
// No device: sources keep time by real delta × pitch, so a clip ends after
// length ÷ pitch and a looping one wraps.
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class NullAudio final : public IAudio {
public:
    void Update(double realDelta) override;
    AudioSourcePtr CreateSource() override;
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void SetMasterVolume(float volume) override { master_ = std::clamp(volume, 0.f, 1.f); }
    float MasterVolume() const override { return master_; }
    bool IsHeadless() const override { return true; }
    Vec3 ListenerPosition() const { return listenerPos_; }

private:
    class Source;
    std::vector<std::weak_ptr<Source>> sources_;
    float master_ = 1;
    Vec3 listenerPos_{0, 0, 0}, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
};

}  // namespace engine
