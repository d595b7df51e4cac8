#pragma once
// The combat sounds: clips of our own (data/sounds/, written by
// scripts/make-combat-sounds), played through the engine's audio. A sound in the
// world is heard at a gain that falls with its distance from the listener
// (the local player's aircraft) and is not played at all beyond its reach;
// the cockpit's own tones play at the listener. Every sound that would play
// is counted, so a headless run (and a test) sees the same triggers a window
// would hear.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/base/MathTypes.h"

enum class CombatSound { Gun, MissileLaunch, LockTone, DFCBeep1, DFCBeep2, Hit, Alarm };

// The dogfight-chase marker's beeps. The marker builds while the chase level is below 0.99 and is full from
// there: reaching full plays the second beep, falling back from full the first, each at
// clamp(2 × level, 0, 1) × Volume.
struct DfcBeeper {
    float Volume = 0.2f;
    int State = 0;  // 0 building, 1 full
    // The beep started by this step's level, if any (already played).
    std::optional<CombatSound> Step(float level);
};

class CombatSounds {
public:
    struct Spec {
        const char* name;  // the report's name and the clip's file name (sounds/<name>.wav)
        float volume;      // gain at or within the reference distance
        float reference;   // metres within which the sound plays at full volume
        float reach;       // metres beyond which it is not played
    };
    static constexpr std::size_t Kinds = 7;
    static const Spec& SpecOf(CombatSound sound);
    // volume × reference ÷ distance (full within the reference), 0 beyond the reach or for a distance that
    // is not a number.
    static float Gain(CombatSound sound, float distance);

    // A sound at a world position; false when it is out of earshot.
    static bool PlayAt(CombatSound sound, const engine::Vec3& at, float pitch = 1);
    // A tone at the listener (lock, dogfight-chase beeps, alarm) with its own volume factor in [0, 1].
    static bool PlayLocal(CombatSound sound, float volumeFactor = 1, float pitch = 1);

    // Where the listener is: the local player's aircraft, else the world's origin.
    static std::function<engine::Vec3()> Listener;
    // Sounds that would play, by name, since the last Reset (the report's "sounds").
    static std::map<std::string, int> Played;
    // Sounds not played because they were out of earshot.
    static int OutOfEarshot;
    static void Reset();
    // Drops the voices and clips (the audio back end is about to go).
    static void Release();

private:
    static constexpr std::size_t Voices = 16;
    static bool Start(CombatSound sound, float gain, float pitch);
    static std::array<engine::AudioClipPtr, Kinds> clips_;
    static const void* owner_;  // the audio back end the voices belong to
    static std::vector<engine::AudioSourcePtr> voices_;
    static std::size_t next_;
};
