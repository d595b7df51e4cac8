#pragma once
// The mixer's buses: every voice plays on one (effects unless told), and its
// gain is its own volume times its bus's. The settings set music and effects;
// the interface's sounds follow their own bus.
#include <cstdint>

namespace engine {

enum class AudioBus { Effects = 0, Music = 1, Interface = 2 };

class AudioMixer {
public:
    static constexpr int kBuses = 3;
    static float Volume(AudioBus bus);
    // Clamped to 0..1; the back end re-applies every voice's gain on its next update.
    static void SetVolume(AudioBus bus, float volume);
    // Bumped by every change (the back ends compare it).
    static std::uint64_t Version();
    static void Reset();
};

}  // namespace engine
