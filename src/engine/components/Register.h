#pragma once
// Makes the animation and audio components nameable in templates and scene files.
namespace engine {
void RegisterAnimAudioComponents();
}
