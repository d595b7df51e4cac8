/*
 * Reads, stores and applies the desktop audio and window settings. Each setter clamps or
 * normalises its value, stores it and at once calls the matching Apply function, which reads
 * everything back through the getters. The getters also check ranges, so a bad stored value does
 * not reach the mixer or the window.
 */
#include "menus/DesktopSettings.h"

#include <algorithm>

#include "engine/app/Services.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/Storage.h"
#include "engine/platform/Window.h"
#include "flow/GameManager.h"
#include "flow/Loading.h"
#include "services/TarvikAnalytics.h"

namespace DesktopSettings {

float MusicVolume() { return std::clamp(TarvikAnalytics::GetTagFloat("MusicVolume", 1.f), 0.f, 1.f); }
float EffectsVolume() { return std::clamp(TarvikAnalytics::GetTagFloat("EffectsVolume", 1.f), 0.f, 1.f); }

void SetMusicVolume(float volume) {
    TarvikAnalytics::SetTag("MusicVolume", std::clamp(volume, 0.f, 1.f));
    ApplyAudio();
}

void SetEffectsVolume(float volume) {
    TarvikAnalytics::SetTag("EffectsVolume", std::clamp(volume, 0.f, 1.f));
    ApplyAudio();
}

bool Fullscreen() { return TarvikAnalytics::GetTagInt("Fullscreen", 0) == 1; }

void SetFullscreen(bool on) {
    TarvikAnalytics::SetTag("Fullscreen", on ? 1 : 0);
    ApplyWindow();
}

int Resolution() {
    const engine::IStorage* store = engine::Kernel().storage;
    const int level = store ? store->GetInt("Resolution", 2) : 2;
    // An out-of-range stored level falls back to 2, whereas SetResolution clamps to the nearest
    // end.
    return level >= 1 && level <= 3 ? level : 2;
}

void SetResolution(int level) {
    if (engine::IStorage* store = engine::Kernel().storage) store->SetInt("Resolution", std::clamp(level, 1, 3));
    ApplyWindow();
}

void ApplyAudio() {
    const bool music = TarvikAnalytics::GetTagInt("Music", 1) == 1;
    const float gui = GameManager::Me ? std::clamp(GameManager::Me->GUIVolume, 0.f, 1.f) : 0.5f;
    engine::AudioMixer::SetVolume(engine::AudioBus::Music, music ? MusicVolume() : 0.f);
    engine::AudioMixer::SetVolume(engine::AudioBus::Effects, EffectsVolume());
    // The two volumes multiply: 0.5 for the interface and 0.8 for effects give 0.4.
    engine::AudioMixer::SetVolume(engine::AudioBus::Interface, gui * EffectsVolume());
    if (engine::IAudio* audio = engine::Kernel().audio)
        audio->SetMasterVolume(TarvikAnalytics::GetTagInt("Sound", 1) == 1 ? 1.f : 0.f);
}

void ApplyWindow() {
    engine::IWindow* w = engine::Kernel().window;
    if (!w) return;
    // The mode is set before the size is read, since switching can change the size.
    w->SetFullscreen(Fullscreen());
    if (w->Height() <= 0) return;
    const int h = Loading::TargetHeight(Resolution(), w->Height());
    // Keeps the window's shape: 1920 x 1080 with h = 720 gives a width of 1280. The check above
    // prevents a division by zero.
    w->SetRenderResolution(static_cast<int>(double(w->Width()) / w->Height() * h), h);
}

void ApplyAll() {
    ApplyAudio();
    ApplyWindow();
}

}  // namespace DesktopSettings
