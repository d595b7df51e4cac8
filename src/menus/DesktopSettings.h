#pragma once
// The settings a desktop player expects beside the game's own: music and
// effects volume on the mixer, the window mode and the render resolution.
// Values live with the other settings (tags "MusicVolume", "EffectsVolume",
// "Fullscreen"; the stored "Resolution" 1..3); Apply* puts them into the
// audio mixer and the window, at the start and whenever one changes.
namespace DesktopSettings {

float MusicVolume();
float EffectsVolume();
void SetMusicVolume(float volume);
void SetEffectsVolume(float volume);
bool Fullscreen();
void SetFullscreen(bool on);
// 1: at most 480 lines, 2: at most 720, 3: the screen's own.
int Resolution();
void SetResolution(int level);

// Master on or off by "Sound"; music = its volume while "Music" is on;
// interface sounds = the database's GUIVolume x the effects volume.
void ApplyAudio();
void ApplyWindow();
void ApplyAll();

}  // namespace DesktopSettings
