#pragma once
// The mission's sounds: the cues (engine start, waypoint, checkpoint, wave,
// kill, the end jingles) and the level music, played through the engine's
// audio from files of ours under data/audio (made by scripts/make-mission-sounds:
// WAV cues, Ogg Vorbis loops). Music plays on the mixer's music bus and the rest
// on the effects bus, so the settings' volumes and switches reach them; with
// no device the headless back end plays them silently, and every cue is
// logged and kept in Played() so a headless run can tell what would sound.
//
// A dogfight loop plays with the level's music from the strike's start, silent,
// and swells in over it while the player is in a dogfight (DogfightSwell).
#include <string>
#include <vector>

#include "core/EndReason.h"
#include "missions/DogfightSwell.h"

class MissionSounds {
public:
    enum class Cue { JetStart, WayPoint, CheckPoint, NextWave, Kill, Victory, Defeat, ToHangar };
    static const char* Name(Cue cue);
    // The file under data/audio a cue plays ("cue_victory.wav", ...).
    static std::string File(Cue cue);
    static void Play(Cue cue);
    // The level's loop ("Music/Level2" plays data/audio/music_level2.ogg; "Hangar" the menus' loop).
    static void PlayMusic(const std::string& levelClip);
    // Stops the level's loop and the dogfight loop.
    static void StopMusic();
    // One frame of the strike: the dogfight swell with the player's dogfight
    // progress. Nothing before a level's music started.
    static void StepDogfight(float frameTime, float dfcPercent);
    // The volumes the swell gives the level's loop and the dogfight loop now.
    static const DogfightSwell& Swell();
    // The end jingle for a reason: Victory, Defeat, or the leaving one for the others.
    static void PlayFinish(END_REASON reason);
    // A radio call (a file under data/audio/radio) on the radio's own voice, at
    // the effects' volume unless `muted`; the radio asks whether it still speaks.
    static void PlayRadio(const std::string& file, bool muted);
    static bool RadioSpeaking();
    static void StopRadio();
    // Every cue, radio call and music started in this run, in order ("cue:victory",
    // "radio:en_kill_2", "music:level2"; "music:dogfight" once per strike when the
    // dogfight loop first rises above silence).
    static const std::vector<std::string>& Played();
    static void Reset();
};
