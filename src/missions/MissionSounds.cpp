/*
 * Plays mission sounds on four voices (effects, music, radio, dogfight), each a source made when
 * first needed and reused until Reset drops it. A cue, a radio call or a new music loop is noted
 * in the played list and the log, then goes through Start, which sets bus, clip, loop and volume
 * before it plays. For a level, PlayMusic also starts a silent dogfight loop, and StepDogfight
 * then sets both loops' volumes each frame until StopMusic, Reset or the hangar's music ends the
 * swell.
 */
#include "missions/MissionSounds.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Assets.h"
#include "flow/GameManager.h"
#include "services/TarvikDebug.h"

namespace {
std::vector<std::string>& PlayedList() {
    static std::vector<std::string> list;
    return list;
}

struct Voices {
    engine::AudioSourcePtr effects, music, radio, dogfight;
    std::string musicStem;
    DogfightSwell swell;
    bool swelling = false;       // a level's loop and the dogfight loop play
    bool dogfightHeard = false;  // named in Played() for this strike
    std::map<std::string, engine::AudioClipPtr> clips;
};

Voices& Audio() {
    static Voices v;
    return v;
}

// A clip by file name, read once; a missing file is a silent clip (and one log line).
engine::AudioClipPtr Clip(const std::string& file) {
    auto& clips = Audio().clips;
    auto it = clips.find(file);
    if (it != clips.end()) return it->second;
    // Whatever Load returns is kept under the file name, so later requests do not go to the disk
    // again. Reset leaves this map alone.
    return clips[file] = engine::AudioClip::Load(engine::AssetPath("audio/" + file));
}

// Returns the slot itself, so a source created here stays with its voice. Without an audio service
// the slot stays null and the next call tries again.
engine::AudioSourcePtr& Source(engine::AudioSourcePtr& slot) {
    if (!slot)
        if (engine::IAudio* audio = engine::Kernel().audio) slot = audio->CreateSource();
    return slot;
}

// The voice's own volume; the settings' music and effects volumes (and the
// sound switch) come from the mixer's bus it plays on.
void Start(engine::AudioSourcePtr& slot, const std::string& file, bool loop, engine::AudioBus bus, bool muted = false) {
    engine::AudioSourcePtr& src = Source(slot);
    if (!src) return;
    src->SetBus(bus);
    src->SetClip(Clip(file));
    src->SetLoop(loop);
    // A muted voice still plays, only at volume 0, so RadioSpeaking and the PlayMusic test can go
    // by IsPlaying whether or not it is heard.
    src->SetVolume(muted ? 0.f : 0.75f);
    src->Play();
}
}  // namespace

const char* MissionSounds::Name(Cue cue) {
    switch (cue) {
        case Cue::JetStart: return "jet";
        case Cue::WayPoint: return "waypoint";
        case Cue::CheckPoint: return "checkpoint";
        case Cue::NextWave: return "wave";
        case Cue::Kill: return "kill";
        case Cue::Victory: return "victory";
        case Cue::Defeat: return "defeat";
        case Cue::ToHangar: return "to_hangar";
    }
    return "jet";
}

std::string MissionSounds::File(Cue cue) { return std::string("cue_") + Name(cue) + ".wav"; }

void MissionSounds::Play(Cue cue) {
    PlayedList().push_back(std::string("cue:") + Name(cue));
    TarvikDebug::Log(std::string("Sound: ") + Name(cue));
    // All cues share the effects voice, so a new cue is set on the same source as the one before
    // it.
    Start(Audio().effects, File(cue), false, engine::AudioBus::Effects);
}

void MissionSounds::PlayMusic(const std::string& levelClip) {
    // "Music/Level2" -> "music_level2.ogg"
    std::string stem = levelClip.substr(levelClip.find_last_of('/') + 1);
    // "Music/Level2" is cut after the slash to "Level2" and lowered to "level2". Without a slash,
    // npos + 1 wraps to 0 and the whole name is kept. The unsigned char parameter matters because
    // tolower is undefined for negative values.
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
    if (stem.empty()) return;
    Voices& v = Audio();
    const bool hangar = stem == "hangar";
    if (hangar && v.dogfight) v.dogfight->Stop();
    // Off for both cases first: the hangar has no swell, and a level turns it on again below once
    // its state is fresh.
    v.swelling = false;
    // The presentation switch silences the music (and the radio) for recordings of the screen.
    const bool presentation = GameManager::Me && GameManager::Me->PresentationMode;
    // Coming back to the menus from another menu scene: the loop goes on where it was.
    if (!(v.music && v.music->IsPlaying() && v.musicStem == stem)) {
        // Reached when the stem differs or the loop is not playing. A level asked for again while
        // its loop plays keeps that loop, yet its swell and dogfight loop still start over.
        v.musicStem = stem;
        PlayedList().push_back("music:" + stem);
        TarvikDebug::Log("Music: " + stem);
        Start(v.music, "music_" + stem + ".ogg", true, engine::AudioBus::Music, presentation);
    }
    if (hangar) return;
    // A level's loop: the dogfight loop runs with it, silent until a dogfight.
    v.swell = DogfightSwell{};
    v.swell.Background = presentation ? 0.f : DogfightSwell::MaxVolume;
    v.swelling = true;
    v.dogfightHeard = false;
    Start(v.dogfight, "music_dogfight.ogg", true, engine::AudioBus::Music, true);
}

void MissionSounds::StopMusic() {
    Voices& v = Audio();
    // With this off, StepDogfight leaves the volumes alone. The stem stays remembered, but
    // PlayMusic also checks that the source is playing.
    v.swelling = false;
    if (v.music) v.music->Stop();
    if (v.dogfight) v.dogfight->Stop();
}

void MissionSounds::StepDogfight(float frameTime, float dfcPercent) {
    Voices& v = Audio();
    if (!v.swelling) return;
    v.swell.Step(frameTime, dfcPercent, GameManager::Me && GameManager::Me->PresentationMode);
    if (v.music) v.music->SetVolume(v.swell.Background);
    if (v.dogfight) v.dogfight->SetVolume(v.swell.Dogfight);
    // The flag limits the entry to the first frame with an audible dogfight loop; PlayMusic clears
    // it for the next level.
    if (!v.dogfightHeard && v.swell.Dogfight > 0) {
        v.dogfightHeard = true;
        PlayedList().push_back("music:dogfight");
        TarvikDebug::Log("Music: dogfight");
    }
}

const DogfightSwell& MissionSounds::Swell() { return Audio().swell; }

void MissionSounds::PlayFinish(END_REASON reason) {
    // Both loops stop before the jingle starts, so it is not played over them. A radio call in
    // progress is not touched.
    StopMusic();
    Play(reason == END_REASON::Victory ? Cue::Victory : reason == END_REASON::Defeat ? Cue::Defeat : Cue::ToHangar);
}

void MissionSounds::PlayRadio(const std::string& file, bool muted) {
    // "en_kill_2.wav" is noted as "radio:en_kill_2", while the clip is loaded by its full name. A
    // muted call is noted too.
    const std::string stem = file.substr(0, file.find_last_of('.'));
    PlayedList().push_back("radio:" + stem);
    TarvikDebug::Log("Radio: " + stem);
    Start(Audio().radio, "radio/" + file, false, engine::AudioBus::Effects, muted);
}

bool MissionSounds::RadioSpeaking() { return Audio().radio && Audio().radio->IsPlaying(); }

void MissionSounds::StopRadio() {
    if (Audio().radio) Audio().radio->Stop();
}

const std::vector<std::string>& MissionSounds::Played() { return PlayedList(); }

void MissionSounds::Reset() {
    PlayedList().clear();
    Voices& v = Audio();
    if (v.effects) v.effects->Stop();
    if (v.music) v.music->Stop();
    if (v.radio) v.radio->Stop();
    if (v.dogfight) v.dogfight->Stop();
    // Each source is stopped before its pointer is dropped. The old music stem remains, but with
    // no music source the next PlayMusic starts its loop anyway.
    v.effects.reset();
    v.music.reset();
    v.radio.reset();
    v.dogfight.reset();
    v.swell = DogfightSwell{};
    v.swelling = v.dogfightHeard = false;
}
