/*
 * Keeps the bus volumes in one shared state with a change counter.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {
struct MixerState {
    std::array<float, AudioMixer::kBuses> volumes{1.f, 1.f, 1.f};
    std::uint64_t version = 0;
};
MixerState& M() {
    static MixerState m;
    return m;
}
// An out-of-range bus value maps to the nearest bus, so the array index stays valid.
int Index(AudioBus bus) { return std::clamp(static_cast<int>(bus), 0, AudioMixer::kBuses - 1); }
}  // namespace

float AudioMixer::Volume(AudioBus bus) { return M().volumes[static_cast<std::size_t>(Index(bus))]; }

void AudioMixer::SetVolume(AudioBus bus, float volume) {
    float& v = M().volumes[static_cast<std::size_t>(Index(bus))];
    const float next = std::clamp(volume, 0.f, 1.f);
    // Compared after clamping: setting 1.5 on a bus at 1 leaves the version alone.
    if (v == next) return;
    v = next;
    ++M().version;
}

std::uint64_t AudioMixer::Version() { return M().version; }

void AudioMixer::Reset() {
    M().volumes = {1.f, 1.f, 1.f};
    // Bumped even when the volumes were already 1.
    ++M().version;
}

}  // namespace engine
