#pragma once
// OpenAL Soft (real) or a null back end that still advances playback.
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"

namespace engine {

class IAudio {
public:
    virtual ~IAudio() = default;
    // Advances playback by real seconds (the null back end ends clips after length / pitch).
    virtual void Update(double realDelta) = 0;

    virtual AudioSourcePtr CreateSource() = 0;
    virtual void SetListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    // 0 mutes everything, 1 is full volume.
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;
    virtual bool IsHeadless() const = 0;
};

// Headless: the null back end. Otherwise OpenAL Soft, falling back to the null
// back end with a warning when no device opens. With `mixPath` the null back
// end in any case, mixing what would play into that WAV file.
std::unique_ptr<IAudio> CreateAudio(bool headless, const std::string& mixPath = {});

}  // namespace engine
