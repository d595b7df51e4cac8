// Ogg Vorbis clips: a known tone decodes to its length, rate and pitch, the
// loader tells the format by its bytes, the shipped music loops decode, and
// damaged streams give a silent clip instead of a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

using engine::AudioClip;

namespace {
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}
const std::string kTone = std::string(SKYLANCE_SOURCE_DIR) + "/tests/engine/audio/tone440.ogg";

// Upward zero crossings per second: the pitch of a plain tone.
double Pitch(const AudioClip& clip) {
    const auto& s = clip.Samples();
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return crossings / clip.Length();
}
}  // namespace

TEST(OggVorbis, AToneDecodesToItsLengthRateAndPitch) {
    // Half a second of 440 Hz at 11025 Hz, mono, half scale.
    for (auto clip : {AudioClip::FromOggBytes(Bytes(kTone), "tone"), AudioClip::Load(kTone)}) {
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 11025);
        EXPECT_NEAR(clip->Length(), 0.5, 0.01);
        EXPECT_NEAR(Pitch(*clip), 440, 10);
        int peak = 0;
        for (auto v : clip->Samples()) peak = std::max(peak, std::abs(int(v)));
        EXPECT_NEAR(peak, 16384, 2500);  // "vol 0.5"
    }
}

TEST(OggVorbis, TheShippedMusicLoopsDecode) {
    for (const char* name : {"music_hangar", "music_level1", "music_level4", "music_level7"}) {
        auto clip = AudioClip::Load(std::string(SKYLANCE_SOURCE_DIR) + "/data/audio/" + name + ".ogg");
        EXPECT_GT(clip->Length(), 10.0) << name;
        EXPECT_GT(Pitch(*clip), 20.0) << name;  // sound, not silence
    }
}

TEST(OggVorbis, DamagedStreamsGiveASilentClipOrWhatCameBeforeTheDamage) {
    engine::Log::SetEchoToStderr(false);
    const std::string tone = Bytes(kTone);
    std::string scrambled = tone;
    for (std::size_t i = 200; i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] ^ 0x5a);
    struct Case {
        const char* what;
        std::string bytes;
        bool silent;  // else: shorter or equal, never longer
    };
    const Case cases[] = {
        {"empty", "", true},
        {"only the capture pattern", "OggS", true},
        {"the headers only", tone.substr(0, 120), true},
        {"text", "OggS, but then only words follow, no Vorbis at all", true},
        {"cut in half", tone.substr(0, tone.size() / 2), false},
        {"scrambled after the headers", scrambled, false},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromOggBytes(c.bytes, c.what);
        ASSERT_TRUE(clip) << c.what;
        if (c.silent) {
            EXPECT_EQ(clip->Frames(), 0u) << c.what;
        } else {
            EXPECT_LE(clip->Length(), 0.51) << c.what;
        }
    }
    engine::Log::SetEchoToStderr(true);
}
