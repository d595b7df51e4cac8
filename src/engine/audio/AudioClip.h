#pragma once
// A sound in memory: interleaved 16-bit PCM, mono or stereo, read from WAV or
// Ogg Vorbis. Loading never
// fails hard: a missing or bad file gives a silent clip of length 0 and a log
// line naming the file and the fault.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // RIFF/WAVE, PCM 8- or 16-bit, mono or stereo.
    static AudioClipPtr LoadWav(const std::string& path);
    static AudioClipPtr FromWavBytes(std::string_view bytes, std::string_view name);
    // Ogg Vorbis, mono or stereo, at most 10 minutes, decoded whole (stb_vorbis).
    static AudioClipPtr FromOggBytes(std::string_view bytes, std::string_view name);
    // Either format, told apart by the file's first bytes ("RIFF" or "OggS").
    static AudioClipPtr Load(const std::string& path);
    static AudioClipPtr FromSamples(std::string_view name, std::vector<std::int16_t> samples,
                                    int channels, int sampleRate);
    static AudioClipPtr Silent(std::string_view name);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return rate_; }
    std::size_t Frames() const { return channels_ > 0 ? samples_.size() / std::size_t(channels_) : 0; }
    double Length() const { return rate_ > 0 ? double(Frames()) / rate_ : 0.0; }
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    // Unique per clip for the life of the process (keys the back end's buffers).
    std::uint64_t Id() const { return id_; }

    AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int rate);

private:
    std::string name_;
    std::vector<std::int16_t> samples_;
    int channels_ = 1;
    int rate_ = 44100;
    std::uint64_t id_ = 0;
};

}  // namespace engine
