/*
 * Builds WAV files byte by byte in memory to test the clip parser, then plays clips on the null
 * back end, where Update calls stand in for the clock and no sound card is needed. The device test
 * alone opens real audio, in a forked child. Log settings and mixer volumes are shared by the
 * whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudio.h"
#include "engine/base/Log.h"

using engine::AudioClip;

namespace {

// Writes the low byte first, as WAV needs. Negative samples go out in two's complement: -1000 is
// 0xFC18 and gives the bytes 18 FC.
void Put16(std::string& s, int v) {
    s.push_back(char(v & 0xff));
    s.push_back(char((v >> 8) & 0xff));
}
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

// A RIFF/WAVE file; `extra` goes between the format and data chunks.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data,
                const std::string& extra = {}) {
    std::string fmt;
    Put16(fmt, format);
    Put16(fmt, channels);
    Put32(fmt, std::uint32_t(rate));
    // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
    Put32(fmt, std::uint32_t(rate * channels * bits / 8));
    Put16(fmt, channels * bits / 8);
    Put16(fmt, bits);
    std::string body = "WAVEfmt ";
    Put32(body, std::uint32_t(fmt.size()));
    body += fmt + extra + "data";
    Put32(body, std::uint32_t(data.size()));
    body += data;
    std::string out = "RIFF";
    // The RIFF size counts everything after itself, "WAVE" included, which is the file length less
    // 8.
    Put32(out, std::uint32_t(body.size()));
    return out + body;
}

engine::AudioClipPtr ToneClip(double seconds, int rate = 8000) {
    return AudioClip::FromSamples("tone", std::vector<std::int16_t>(std::size_t(seconds * rate), 1000), 1, rate);
}

// Restores the echo in its destructor, so a test that returns early from a failed ASSERT does not
// leave later tests mute. Zeroing the counters lets a test check an exact number of warnings.
struct QuietLog {
    QuietLog() {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ResetCounters();
    }
    ~QuietLog() { engine::Log::SetEchoToStderr(true); }
};

}  // namespace

TEST(AudioClip, ParsesGeneratedWavFiles) {
    // 16-bit stereo: two frames; an odd-sized chunk before the data must be skipped with its pad byte.
    std::string pcm16;
    for (int v : {1000, -1000, 32767, -32768}) Put16(pcm16, v);
    std::string list = "LIST";
    // The size field says 3 and leaves out the pad byte. A reader that moved on by 3 would look
    // for the next chunk one byte too early and miss the data.
    Put32(list, 3);
    list += "abc";
    list.push_back('\0');
    auto clip = AudioClip::FromWavBytes(Wav(1, 2, 22050, 16, pcm16, list), "stereo.wav");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Frames(), 2u);
    EXPECT_EQ(clip->Samples(), (std::vector<std::int16_t>{1000, -1000, 32767, -32768}));

    // 8-bit mono is unsigned around 128.
    std::string pcm8 = {char(0), char(128), char(255), char(64)};
    auto mono = AudioClip::FromWavBytes(Wav(1, 1, 4, 8, pcm8), "mono8.wav");
    // Each byte becomes (v - 128) * 256, so 255 gives 127 * 256 = 32512 and 64 gives -16384.
    EXPECT_EQ(mono->Samples(), (std::vector<std::int16_t>{-32768, 0, 32512, -16384}));
    EXPECT_DOUBLE_EQ(mono->Length(), 1.0);

    // Loaded from a file.
    auto path = std::filesystem::temp_directory_path() / ("skylance-clip-" + std::to_string(::getpid()) + ".wav");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // 16000 bytes are 8000 frames of 16-bit mono, one second at 8000 Hz.
    std::string bytes = Wav(1, 1, 8000, 16, std::string(16000, '\0'));
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_DOUBLE_EQ(AudioClip::LoadWav(path.string())->Length(), 1.0);
    std::filesystem::remove(path);
}

TEST(AudioClip, BadOrMissingFilesGiveASilentClipAndAnErrorNamingTheFile) {
    QuietLog quiet;
    std::vector<std::string> errors;
    int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    std::string good = Wav(1, 1, 8000, 16, std::string(100, '\0'));
    // The RIFF header takes 12 bytes and the format chunk 24, so the cut at 36 falls right before
    // the data chunk.
    std::string noData = good.substr(0, 36);
    // Each entry fails for its own reason: no or foreign content, float samples, six channels, 24
    // bits, a zero rate, or chunks that are absent.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty.wav", ""},
        {"text.wav", "hello, this is no sound"},
        {"float.wav", Wav(3, 1, 8000, 32, std::string(8, '\0'))},
        {"surround.wav", Wav(1, 6, 8000, 16, std::string(24, '\0'))},
        {"24bit.wav", Wav(1, 1, 8000, 24, std::string(6, '\0'))},
        {"norate.wav", Wav(1, 1, 0, 16, std::string(4, '\0'))},
        {"nodata.wav", noData},
        {"riffonly.wav", good.substr(0, 12)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        errors.clear();
        auto clip = AudioClip::FromWavBytes(bytes, name);
        ASSERT_NE(clip, nullptr);
        // Also covers the zero rate, where dividing frames by rate would not give a usable length.
        EXPECT_EQ(clip->Length(), 0.0);
        // Exactly one error per file: a parser that reported the same fault at two levels would
        // fail here.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(name), std::string::npos);
    }
    errors.clear();
    auto missing = AudioClip::LoadWav("/nonexistent/dir/boom.wav");
    EXPECT_EQ(missing->Length(), 0.0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom.wav"), std::string::npos);

    // A cut-off data chunk keeps the whole frames that are there, with a warning.
    std::string cut = good.substr(0, good.size() - 51);
    auto partial = AudioClip::FromWavBytes(cut, "cut.wav");
    EXPECT_EQ(partial->Frames(), 24u);
    EXPECT_EQ(engine::Log::WarningCount(), 1u);
    // The listener refers to the local error list, so it must be removed before that list goes out
    // of scope.
    engine::Log::RemoveListener(id);
}

TEST(NullAudio, ClipEndsAfterLengthOverPitch) {
    struct Case {
        double length;
        float pitch;
    };
    for (Case c : {Case{1.0, 1.f}, Case{2.0, 2.f}, Case{1.0, 0.5f}, Case{0.5, 1.25f}}) {
        SCOPED_TRACE(testing::Message() << c.length << " s at pitch " << c.pitch);
        engine::NullAudio audio;
        auto src = audio.CreateSource();
        src->SetClip(ToneClip(c.length));
        src->SetPitch(c.pitch);
        src->Play();
        ASSERT_TRUE(src->IsPlaying());
        double end = c.length / c.pitch, t = 0;
        const double dt = 0.01;
        // The limit of 100 s turns a clip that never ends into a failed check instead of a hang.
        while (src->IsPlaying() && t < 100) {
            audio.Update(dt);
            t += dt;
        }
        // The end is noticed at an Update, so it can come up to one step late.
        EXPECT_NEAR(t, end, dt + 1e-9);
        EXPECT_EQ(src->Time(), 0.0);
    }
}

TEST(NullAudio, LoopWrapsPauseHoldsAndStopResets) {
    engine::NullAudio audio;
    auto src = audio.CreateSource();
    src->SetClip(ToneClip(1.0));
    src->SetLoop(true);
    src->Play();
    // 2.5 s on a one-second loop leaves the position at 0.5.
    for (int i = 0; i < 25; ++i) audio.Update(0.1);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.5, 1e-6);

    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    audio.Update(5);
    EXPECT_NEAR(src->Time(), 0.5, 1e-6);
    src->UnPause();
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.0);

    // Play from a set position while stopped; a dropped source is forgotten by the back end.
    src->SetLoop(false);
    src->SetTime(0.75);
    src->Play();
    // 0.75 + 0.3 passes the one-second end, so the clip stops; had Play rewound to the start, it
    // would still be playing.
    audio.Update(0.3);
    EXPECT_FALSE(src->IsPlaying());
    src.reset();
    audio.Update(0.1);
}

TEST(NullAudio, SilentOrMissingClipNeverPlays) {
    QuietLog quiet;
    engine::NullAudio audio;
    auto src = audio.CreateSource();
    src->Play();  // no clip at all
    EXPECT_FALSE(src->IsPlaying());
    // A failed load gives a clip of length zero and not null, so this is a different case from
    // having no clip.
    src->SetClip(AudioClip::LoadWav("/nonexistent/radio.wav"));
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    audio.SetMasterVolume(3);
    EXPECT_EQ(audio.MasterVolume(), 1.f);
    auto headless = engine::CreateAudio(true);
    EXPECT_TRUE(headless->IsHeadless());
}

#include <sys/wait.h>

#include "engine/audio/OpenALAudio.h"

namespace {
// Opening the sound device prints nothing of the sound libraries' own: no
// device (a machine without a sound card) is one line of ours, a device is one
// info line. Run in a child so its stderr can be read whole.
TEST(OpenALAudioOpen, AMissingDeviceIsOneLineOfOurs) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither runs the remaining tests nor flushes the
    // parent's copied buffers a second time.
    if (child == 0) {
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::unsetenv("ALSOFT_LOGLEVEL");
        auto audio = engine::OpenALAudio::Open();
        // Closed by hand because _exit runs no destructors, and messages printed on closing must
        // be caught too.
        audio.reset();
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // Reads to end of file, which comes once the child is gone, as the parent has closed its own
    // write end. Reading before waitpid keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    std::vector<std::string> lines;
    // Skips empty lines and accepts a last line without a newline.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_NE(lines[0].find("Audio: "), std::string::npos) << text;
}
}  // namespace

TEST(AudioMixerTest, AVoicesGainIsItsVolumeTimesItsBusAndBusesStayApart) {
    engine::AudioMixer::Reset();
    engine::NullAudio audio;
    auto music = audio.CreateSource();
    auto effect = audio.CreateSource();
    music->SetBus(engine::AudioBus::Music);
    music->SetVolume(0.8f);
    effect->SetVolume(0.8f);
    const auto before = engine::AudioMixer::Version();
    engine::AudioMixer::SetVolume(engine::AudioBus::Music, 0.5f);
    EXPECT_GT(engine::AudioMixer::Version(), before);
    EXPECT_FLOAT_EQ(music->Gain(), 0.4f);
    // The effect source was given no bus, and turning the music down must leave it alone.
    EXPECT_FLOAT_EQ(effect->Gain(), 0.8f);
    struct Case {
        float set, kept;
    } cases[] = {{-1.f, 0.f}, {2.f, 1.f}, {0.3f, 0.3f}};
    for (const Case& c : cases) {
        engine::AudioMixer::SetVolume(engine::AudioBus::Effects, c.set);
        EXPECT_FLOAT_EQ(engine::AudioMixer::Volume(engine::AudioBus::Effects), c.kept) << c.set;
    }
    // The last case left the bus at 0.3, so setting 0.3 again is no change and must not raise the
    // version.
    const auto same = engine::AudioMixer::Version();
    engine::AudioMixer::SetVolume(engine::AudioBus::Effects, 0.3f);
    EXPECT_EQ(engine::AudioMixer::Version(), same);  // no change, nothing to re-apply
    engine::AudioMixer::Reset();
}
