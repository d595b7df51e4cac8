/*
 * Turns a request for a combat sound into a counted, volume-scaled voice on the audio back end.
 * PlayAt works out the gain from the listener's distance and PlayLocal from a factor; both end in
 * Start, which counts the sound, loads its clip on first use and picks one of a small shared set
 * of voices. DfcBeeper sits on top and calls PlayLocal only when its state flips.
 */
#include "forces/CombatSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "forces/Instrument.h"

namespace {
// Guns and hits carry a few hundred metres; a missile's motor further; the cockpit's tones are local.
constexpr CombatSounds::Spec kSpecs[CombatSounds::Kinds] = {
    {"gun", 0.6f, 40.f, 900.f},   {"missile_launch", 0.9f, 60.f, 2500.f}, {"lock_tone", 0.5f, 1.f, 1.f},
    {"dfc_beep1", 1.f, 1.f, 1.f}, {"dfc_beep2", 1.f, 1.f, 1.f},           {"hit", 0.8f, 30.f, 1200.f},
    {"alarm", 0.6f, 1.f, 1.f},
};

// The table above must follow the order of the CombatSound enum. A value outside it is clamped to
// the last row.
std::size_t Index(CombatSound s) { return std::min(static_cast<std::size_t>(s), CombatSounds::Kinds - 1); }
}  // namespace

std::function<engine::Vec3()> CombatSounds::Listener = [] {
    const Instrument* p = Instrument::LocalPlayer;
    return p ? p->transform()->Position() : engine::Vec3(0.f);
};
std::map<std::string, int> CombatSounds::Played;
int CombatSounds::OutOfEarshot = 0;
std::array<engine::AudioClipPtr, CombatSounds::Kinds> CombatSounds::clips_;
std::vector<engine::AudioSourcePtr> CombatSounds::voices_;
std::size_t CombatSounds::next_ = 0;
const void* CombatSounds::owner_ = nullptr;

const CombatSounds::Spec& CombatSounds::SpecOf(CombatSound sound) { return kSpecs[Index(sound)]; }

float CombatSounds::Gain(CombatSound sound, float distance) {
    const Spec& s = SpecOf(sound);
    // The negated test also catches a distance that is not a number. For the gun, 20 m gives 0.6,
    // 80 m gives 0.6 × 40 / 80 = 0.3, and 901 m gives 0.
    if (!(distance >= 0) || distance > s.reach) return 0;
    return s.volume * std::min(1.f, s.reference / std::max(distance, 1e-3f));
}

bool CombatSounds::PlayAt(CombatSound sound, const engine::Vec3& at, float pitch) {
    const engine::Vec3 ear = Listener ? Listener() : engine::Vec3(0.f);
    const float gain = Gain(sound, glm::length(at - ear));
    if (gain <= 0) {
        ++OutOfEarshot;
        return false;
    }
    return Start(sound, gain, pitch);
}

bool CombatSounds::PlayLocal(CombatSound sound, float volumeFactor, float pitch) {
    // A factor that is not finite plays at zero volume, and the sound is still counted.
    const float f = std::isfinite(volumeFactor) ? std::clamp(volumeFactor, 0.f, 1.f) : 0.f;
    return Start(sound, SpecOf(sound).volume * f, pitch);
}

bool CombatSounds::Start(CombatSound sound, float gain, float pitch) {
    // Counting comes before the test for a back end, so the tallies are the same with and without
    // audio.
    ++Played[SpecOf(sound).name];
    engine::IAudio* audio = engine::Kernel().audio;
    if (!audio) return true;  // counted: nothing to play it on
    engine::AudioClipPtr& clip = clips_[Index(sound)];
    if (!clip)
        clip = engine::AudioClip::LoadWav(engine::AssetPath(std::string("sounds/") + SpecOf(sound).name + ".wav"));
    if (owner_ != audio) {
        // A new back end (a test's, or the game's after a restart): the old voices are not its own.
        voices_.clear();
        owner_ = audio;
    }
    if (voices_.empty())
        for (std::size_t i = 0; i < Voices; ++i)
            if (engine::AudioSourcePtr v = audio->CreateSource()) voices_.push_back(std::move(v));
    // A back end that gave no sources still leaves the sound counted.
    if (voices_.empty()) return true;
    // A free voice, else the one started longest ago.
    engine::AudioSource* voice = nullptr;
    // The search starts at next_ and wraps: with 16 voices and next_ at 14 it tries 14, 15, 0, 1
    // and so on.
    for (std::size_t k = 0; k < voices_.size() && !voice; ++k) {
        engine::AudioSource* v = voices_[(next_ + k) % voices_.size()].get();
        if (!v->IsPlaying()) voice = v;
    }
    if (!voice) voice = voices_[next_ % voices_.size()].get();
    next_ = (next_ + 1) % voices_.size();
    voice->SetClip(clip);
    voice->SetSpatial(false);  // the gain already carries the distance
    voice->SetVolume(gain);
    voice->SetPitch(std::isfinite(pitch) ? pitch : 1.f);
    voice->Play();
    return true;
}

void CombatSounds::Reset() {
    Played.clear();
    OutOfEarshot = 0;
}

// Clearing owner_ and the voices makes the next Start build new ones. The tallies are kept; Reset
// clears those.
void CombatSounds::Release() {
    voices_.clear();
    for (auto& c : clips_) c.reset();
    next_ = 0;
    owner_ = nullptr;
}

std::optional<CombatSound> DfcBeeper::Step(float level) {
    if (!std::isfinite(level)) return std::nullopt;
    const int state = level >= 0.99f ? 1 : 0;
    // Only a change of state beeps. From state 0, a level of 0.5 is silent, 1 plays the second
    // beep at 0.2 with the default Volume, and a drop to 0.4 plays the first at 0.8 × 0.2 = 0.16.
    if (state == State) return std::nullopt;
    State = state;
    const CombatSound beep = state == 1 ? CombatSound::DFCBeep2 : CombatSound::DFCBeep1;
    CombatSounds::PlayLocal(beep, std::clamp(2 * level, 0.f, 1.f) * Volume);
    return beep;
}
