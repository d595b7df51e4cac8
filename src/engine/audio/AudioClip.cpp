/*
 * Turns WAV bytes, files or raw samples into immutable shared clips. Load and LoadWav read the
 * whole file through ReadClipFile and pass the bytes to a decoder; for WAV, ParseWav walks the
 * chunks and reports problems as text, which FromWavBytes logs before falling back to Silent.
 * Callers therefore get a usable clip on these failures and never need a null check.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Reads little-endian bytes one at a time, so neither alignment nor host byte order matters: 44 AC
// 00 00 gives 44100. The top byte is widened first because shifting it as an int could reach the
// sign bit.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

struct Parsed {
    std::vector<std::int16_t> samples;
    int channels = 0, rate = 0;
};

// Empty string on success, else what is wrong with the file.
std::string ParseWav(std::string_view bytes, Parsed& out, std::string_view name) {
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return "not a RIFF/WAVE file";
    int bits = 0;
    bool haveFmt = false;
    std::size_t pos = 12;
    // Needs a full 8-byte chunk header; fewer leftover bytes end the walk.
    while (pos + 8 <= n) {
        const unsigned char* chunk = p + pos;
        std::uint32_t size = U32(chunk + 4);
        std::size_t body = pos + 8;
        // A chunk may claim more than the file holds, so reads are bounded by what is left.
        std::size_t avail = std::min<std::size_t>(size, n - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) return "the format chunk is too short";
            std::uint16_t format = U16(p + body);
            out.channels = U16(p + body + 2);
            // A rate too large for int turns negative here and is refused by the range check
            // below.
            out.rate = int(U32(p + body + 4));
            bits = U16(p + body + 14);
            if (format == 0xFFFE && avail >= 26) format = U16(p + body + 24);  // extensible: sub-format
            if (format != 1) return "not PCM (format " + std::to_string(format) + ")";
            if (out.channels != 1 && out.channels != 2)
                return std::to_string(out.channels) + " channels (only mono and stereo)";
            if (bits != 8 && bits != 16) return std::to_string(bits) + "-bit samples (only 8 and 16)";
            if (out.rate <= 0 || out.rate > 384000) return "a bad sample rate";
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt) return "the data chunk comes before the format chunk";
            if (avail < size) Log::Warning("Audio: clip " + std::string(name) + ": the data chunk is cut short; using what is there");
            // The format checks leave 1, 2 or 4 bytes here, never 0. Dividing first drops a
            // partial last frame: 10 bytes of 16-bit stereo give 2 frames, so 4 samples.
            std::size_t frameBytes = std::size_t(bits / 8) * std::size_t(out.channels);
            std::size_t count = (avail / frameBytes) * std::size_t(out.channels);
            out.samples.resize(count);
            const unsigned char* d = p + body;
            for (std::size_t i = 0; i < count; ++i) {
                // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0
                // and 255 becomes 32512.
                out.samples[i] = bits == 8 ? std::int16_t((int(d[i]) - 128) << 8)
                                           : std::int16_t(U16(d + 2 * i));
            }
            return {};
        }
        // A chunk of size 5 is followed by one pad byte, so the next header starts 6 bytes after
        // the body.
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return haveFmt ? "no data chunk" : "no format chunk";
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int rate)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), rate_(rate) {
    // Atomic, so clips built on several threads still get different ids; the first is 1.
    static std::atomic<std::uint64_t> next{1};
    id_ = next++;
}

AudioClipPtr AudioClip::Silent(std::string_view name) {
    // With no samples the length is 0 whatever the rate; the valid format just keeps divisions by
    // it defined.
    return std::make_shared<AudioClip>(std::string(name), std::vector<std::int16_t>{}, 1, 44100);
}

AudioClipPtr AudioClip::FromSamples(std::string_view name, std::vector<std::int16_t> samples,
                                    int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0) {
        Log::Error("Audio: clip " + std::string(name) + " has a bad format; using a silent clip");
        return Silent(name);
    }
    // Cuts an incomplete last frame, so 7 stereo samples become 6.
    samples.resize(samples.size() - samples.size() % std::size_t(channels));
    return std::make_shared<AudioClip>(std::string(name), std::move(samples), channels, sampleRate);
}

AudioClipPtr AudioClip::FromWavBytes(std::string_view bytes, std::string_view name) {
    Parsed parsed;
    std::string error = ParseWav(bytes, parsed, name);
    if (!error.empty()) {
        Log::Error("Audio: cannot load clip " + std::string(name) + ": " + error + "; using a silent clip");
        return Silent(name);
    }
    return std::make_shared<AudioClip>(std::string(name), std::move(parsed.samples), parsed.channels,
                                       parsed.rate);
}

namespace {
bool ReadClipFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Audio: cannot load clip " + path + ": file missing or unreadable; using a silent clip");
        return false;
    }
    // An empty file still counts as read; the WAV parser then refuses it for lacking a header.
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}
}  // namespace

AudioClipPtr AudioClip::LoadWav(const std::string& path) {
    std::string bytes;
    return ReadClipFile(path, bytes) ? FromWavBytes(bytes, path) : Silent(path);
}

AudioClipPtr AudioClip::Load(const std::string& path) {
    std::string bytes;
    if (!ReadClipFile(path, bytes)) return Silent(path);
    // Comparing from position 0 is valid even for an empty string. Whatever lacks the Ogg mark
    // goes to the WAV parser, which names the fault.
    return bytes.compare(0, 4, "OggS") == 0 ? FromOggBytes(bytes, path) : FromWavBytes(bytes, path);
}

}  // namespace engine
