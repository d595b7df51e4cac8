// Ogg Vorbis clips through stb_vorbis (the one translation unit that holds its
// implementation). The stream is measured before it is decoded, so a damaged
// or hostile file can neither crash the game nor make it decode hours of sound.
#include <cstdlib>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <stb_vorbis.h>

namespace engine {
namespace {
constexpr double kMaxSeconds = 600;

struct Closer {
    stb_vorbis* v;
    ~Closer() {
        if (v) stb_vorbis_close(v);
    }
};

AudioClipPtr Refuse(std::string_view name, const std::string& why) {
    Log::Error("Audio: cannot load clip " + std::string(name) + ": " + why + "; using a silent clip");
    return AudioClip::Silent(name);
}
}  // namespace

AudioClipPtr AudioClip::FromOggBytes(std::string_view bytes, std::string_view name) {
    if (bytes.size() < 4 || bytes.compare(0, 4, "OggS") != 0) return Refuse(name, "not an Ogg stream");
    if (bytes.size() > 64u * 1024 * 1024) return Refuse(name, "larger than 64 MB");
    int error = 0;
    Closer v{stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &error,
                                    nullptr)};
    if (!v.v) return Refuse(name, "not a readable Vorbis stream (error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v.v);
    if (info.channels != 1 && info.channels != 2) return Refuse(name, std::to_string(info.channels) + " channels");
    if (info.sample_rate < 4000 || info.sample_rate > 192000)
        return Refuse(name, "a sample rate of " + std::to_string(info.sample_rate));
    const unsigned frames = stb_vorbis_stream_length_in_samples(v.v);
    if (frames == 0) return Refuse(name, "no samples");
    if (double(frames) / info.sample_rate > kMaxSeconds) return Refuse(name, "longer than 10 minutes");
    std::vector<std::int16_t> samples(std::size_t(frames) * std::size_t(info.channels));
    const int got = stb_vorbis_get_samples_short_interleaved(v.v, info.channels, samples.data(), int(samples.size()));
    if (got <= 0) return Refuse(name, "the stream breaks off before its first sample");
    samples.resize(std::size_t(got) * std::size_t(info.channels));
    return std::make_shared<AudioClip>(std::string(name), std::move(samples), info.channels, int(info.sample_rate));
}

}  // namespace engine
