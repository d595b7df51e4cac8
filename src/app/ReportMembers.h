#pragma once
// The game's own members of the run report: the start-up stages, the menus
// visited and the profile's main fields.
#include <string>

void AddReportMembers();

namespace engine {
class NullAudio;
}
// "audio_out": the length, loudness and peak of the mix written by --audio-out,
// and each clip's share of its energy with the moment it was first heard.
void AddAudioOutReportMember(const engine::NullAudio& mixer, const std::string& file);
