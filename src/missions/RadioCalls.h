#pragma once
// The radio: short calls on kills, losses and wave starts, played one after
// another in the player's language (Persian, or English for every other).
// The clips are ours, synthesised by scripts/make-radio-calls into
// data/audio/radio/<lang>_<command>_<n>.wav; each command's clips rotate from
// a random starting point shared by all commands. The radio speaks only while
// the strike runs: outside it the queue is emptied. Headless, the calls are
// still timed by the silent back end and listed in MissionSounds::Played().
#include <cstddef>
#include <string>
#include <vector>

enum class RADIO_COMMAND { Kill = 0, Death = 1, CommanderStartWave = 2, PlayerStartWave = 3 };

class RadioCalls {
public:
    // "kill", "death", "commander_wave", "player_wave".
    static const char* Stem(RADIO_COMMAND command);
    // The clip files of a command in a language ("en" or "fa"), in their order:
    // <lang>_<stem>_1.wav, _2, ... as long as they exist under data/audio/radio.
    static const std::vector<std::string>& Files(const std::string& lang, RADIO_COMMAND command);
    // Queues the command's next clip; commands outside 0..3 and commands
    // without clips are ignored.
    static void Add(int command);
    // Each physics step: outside the strike the queue is emptied (and in the
    // hangar the voice stops); in it, when nothing plays, the next clip starts.
    static void Step();
    // A new mission: an empty queue, the rotation from a new random start (0..9).
    static void Reset();
    static std::size_t Queued();
    // The radio's own dice (the rotation's start, the 1-in-2 calls), apart
    // from the game's generator so that a voice never changes a fight.
    static bool Chance(float probability);
    // The language whose clips play now: "fa" for Persian, else "en".
    static std::string Language();
};
