// The null back end's mix into a WAV file: each voice at its gain (volume, bus,
// master, the listener's distance for a spatial one), for as long as it plays
// (its length over its pitch, wrapping when it loops, nothing while paused),
// voices summed, frames counted to the run's real length, read back by our own
// WAV reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudio.h"
#include "engine/base/Log.h"

using engine::AudioClip;
using engine::NullAudio;

namespace {
// Test clips use the mix's own rate, so at pitch 1 one clip frame falls on one mixed frame and
// lengths can be compared exactly.
constexpr int kRate = NullAudio::kMixRate;

// A mono clip holding one level (full scale 1) for `seconds`.
engine::AudioClipPtr Level(float level, double seconds, const char* name = "level") {
    // The level must stay below 1, since 1 * 32768 is one more than a 16-bit sample can hold. A
    // level of 0.5 becomes 16384.
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate), static_cast<std::int16_t>(level * 32768));
    return AudioClip::FromSamples(name, std::move(s), 1, kRate);
}

class Mixdown : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::AudioMixer::Reset();
        // The process id and the test name keep tests that run side by side from writing to the
        // same file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("skylance-mix-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                    .string();
    }
    void TearDown() override {
        // Bus volumes belong to the process and not to the fixture, so they would carry over into
        // the next test.
        engine::AudioMixer::Reset();
        std::filesystem::remove(path_);
    }
    // The written mix as our reader reads it, full scale 1.
    std::vector<float> ReadBack() const {
        engine::AudioClipPtr clip = AudioClip::LoadWav(path_);
        EXPECT_EQ(clip->SampleRate(), kRate);
        EXPECT_EQ(clip->Channels(), 1);
        std::vector<float> out;
        // Divides by the largest positive sample, so a mix clipped at the top reads as exactly 1.
        // The half-scale level reads as 0.50002, well within the tolerances used here.
        for (std::int16_t v : clip->Samples()) out.push_back(float(v) / 32767.f);
        return out;
    }
    // The mean level of frames [from, to) seconds.
    static float Mean(const std::vector<float>& m, double from, double to) {
        // The end is held to the length of the mix, and an empty range gives 0. For the looping
        // case the silence check asks for 1.01 to 1.0 s, which is empty, so it passes without
        // reading a frame.
        const auto a = std::size_t(from * kRate), b = std::min(m.size(), std::size_t(to * kRate));
        double sum = 0;
        for (std::size_t i = a; i < b; ++i) sum += m[i];
        return b > a ? float(sum / double(b - a)) : 0.f;
    }
    std::string path_;
};
}  // namespace

TEST_F(Mixdown, EachVoiceAtItsGainForAsLongAsItPlays) {
    // The expected level includes the clip's own 0.5, so a gain of one half is heard as 0.25.
    struct Case {
        const char* what;
        std::function<void(NullAudio&, engine::AudioSource&)> setUp;
        float level;     // heard while it plays
        double seconds;  // how long it plays within the 1 s mixed
    };
    const Case cases[] = {
        {"its own volume", [](NullAudio&, engine::AudioSource& s) { s.SetVolume(0.5f); }, 0.25f, 0.5},
        {"the bus's volume",
         [](NullAudio&, engine::AudioSource& s) {
             s.SetBus(engine::AudioBus::Music);
             // 0.5 from the clip times 0.25 from the bus gives 0.125.
             engine::AudioMixer::SetVolume(engine::AudioBus::Music, 0.25f);
         },
         0.125f, 0.5},
        {"the master volume", [](NullAudio& a, engine::AudioSource&) { a.SetMasterVolume(0.5f); }, 0.25f, 0.5},
        {"a higher pitch ends it sooner", [](NullAudio&, engine::AudioSource& s) { s.SetPitch(2); }, 0.5f, 0.25},
        {"a loop plays on", [](NullAudio&, engine::AudioSource& s) { s.SetLoop(true); }, 0.5f, 1.0},
        {"far from the listener",
         [](NullAudio& a, engine::AudioSource& s) {
             s.SetSpatial(true);
             // Four metres from the listener at z = 10, so the gain is 1/4 and the level 0.5 / 4 =
             // 0.125.
             s.SetPosition({0, 0, 14});
             a.SetListener({0, 0, 10}, {0, 0, 1}, {0, 1, 0});
         },
         0.125f, 0.5},
        {"nearer than a metre is as at a metre",
         [](NullAudio&, engine::AudioSource& s) {
             s.SetSpatial(true);
             // At 0.3 m an unlimited 1/distance would raise the level above the clip's own; the
             // distance counts as at least 1, so it stays at 0.5.
             s.SetPosition({0.3f, 0, 0});
         },
         0.5f, 0.5},
        {"paused", [](NullAudio&, engine::AudioSource& s) { s.Pause(); }, 0.f, 0.0},
        {"stopped", [](NullAudio&, engine::AudioSource& s) { s.Stop(); }, 0.f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bus case leaves the music volume at 0.25, which must not reach the cases after it.
        engine::AudioMixer::Reset();
        {
            NullAudio audio(path_);
            auto s = audio.CreateSource();
            s->SetClip(Level(0.5f, 0.5));
            s->Play();
            // Applied after Play, because pausing and stopping are meant to act on a voice that is
            // already running.
            c.setUp(audio, *s);
            // 50 steps of 0.02 s mix one second, twice the clip's length, so the silence after its
            // end is written as well.
            for (int i = 0; i < 50; ++i) audio.Update(0.02);
            ASSERT_TRUE(audio.WriteMix());
            EXPECT_NEAR(audio.Mix().seconds, 1.0, 1e-9);
        }
        const std::vector<float> m = ReadBack();
        ASSERT_EQ(m.size(), std::size_t(kRate));
        // A voice that is never heard has no stretch to average; the check for silence below
        // covers its whole second.
        if (c.seconds > 0) {
            // The margin of 10 ms on both sides keeps the exact start and end frames out of the
            // mean.
            EXPECT_NEAR(Mean(m, 0.01, c.seconds - 0.01), c.level, 1e-3);
        }
        EXPECT_NEAR(Mean(m, c.seconds + 0.01, 1.0), 0.f, 1e-4);
    }
}

TEST_F(Mixdown, VoicesAddUpAndEachClipsShareAndFirstMomentAreKept) {
    NullAudio audio(path_);
    auto music = audio.CreateSource();
    // The statistics are looked up by clip name, so the two clips need different ones.
    music->SetClip(Level(0.25f, 2, "music"));
    music->SetLoop(true);
    music->Play();
    auto cue = audio.CreateSource();
    cue->SetClip(Level(0.5f, 0.2, "cue"));
    // Frames of a 60 Hz run: whole frames to the run's length, not per update.
    for (int i = 0; i < 30; ++i) audio.Update(1.0 / 60);
    // Started after 30 frames, so the cue sounds from 0.5 to 0.7 s.
    cue->Play();
    for (int i = 0; i < 30; ++i) audio.Update(1.0 / 60);
    ASSERT_TRUE(audio.WriteMix());
    const NullAudio::MixStats& st = audio.Mix();
    EXPECT_NEAR(st.seconds, 1.0, 1e-9);
    // The highest point is where both sound: 0.25 + 0.5.
    EXPECT_NEAR(st.peak, 0.75f, 1e-3);
    ASSERT_EQ(st.clips.count("music"), 1u);
    ASSERT_EQ(st.clips.count("cue"), 1u);
    EXPECT_NEAR(st.clips.at("music").firstHeard, 0.0, 1e-9);
    EXPECT_NEAR(st.clips.at("cue").firstHeard, 0.5, 1e-6);
    // Energy: music 0.25² over 1 s, the cue 0.5² over 0.2 s.
    EXPECT_NEAR(st.clips.at("music").energy / kRate, 0.0625, 1e-3);
    EXPECT_NEAR(st.clips.at("cue").energy / kRate, 0.05, 1e-3);
    const std::vector<float> m = ReadBack();
    EXPECT_EQ(m.size(), std::size_t(kRate));
    // The three windows cover music alone, both together and music alone again, each kept clear of
    // the cue's edges.
    EXPECT_NEAR(Mean(m, 0.0, 0.49), 0.25f, 1e-3);
    EXPECT_NEAR(Mean(m, 0.51, 0.69), 0.75f, 1e-3);
    EXPECT_NEAR(Mean(m, 0.71, 1.0), 0.25f, 1e-3);
}

TEST_F(Mixdown, ALoudMixClipsInTheFileButItsPeakIsKept) {
    NullAudio audio(path_);
    std::vector<engine::AudioSourcePtr> voices;
    for (int i = 0; i < 3; ++i) {
        voices.push_back(audio.CreateSource());
        voices.back()->SetClip(Level(0.5f, 1));
        voices.back()->Play();
    }
    audio.Update(0.5);
    ASSERT_TRUE(audio.WriteMix());
    // Three voices at 0.5 sum to 1.5. The peak is taken from the sum before it is limited to what
    // the file can hold.
    EXPECT_NEAR(audio.Mix().peak, 1.5f, 1e-3);
    const std::vector<float> m = ReadBack();
    // The same stretch reads as full scale in the file, held at the top and not wrapped round to
    // negative samples.
    EXPECT_NEAR(Mean(m, 0, 0.5), 1.f, 1e-3);
}

TEST_F(Mixdown, AFileThatCannotBeWrittenIsAFalseAndALogLine) {
    // The folder does not exist, so the file cannot be opened for writing.
    const std::string bad = (std::filesystem::temp_directory_path() / "no-such-folder-skylance" / "mix.wav").string();
    std::vector<std::string> errors;
    const int listener = engine::Log::AddListener([&errors](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    NullAudio audio(bad);
    // Mixes a little first, so the failure comes from the path and not from an empty mix.
    audio.Update(0.1);
    EXPECT_FALSE(audio.WriteMix());
    // Removed before the checks, since a failed ASSERT would return and leave a listener pointing
    // at the dead error list.
    engine::Log::RemoveListener(listener);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(bad), std::string::npos) << errors[0];
    NullAudio silent;  // no file: nothing to write
    EXPECT_FALSE(silent.Mixing());
    EXPECT_FALSE(silent.WriteMix());
}
