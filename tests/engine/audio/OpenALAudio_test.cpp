/*
 * Plays generated tones through the OpenAL back end and checks the state that its sources report.
 * Each test opens its own back end and skips itself when none can be opened. Playback runs in real
 * time: the test that waits for a clip's end polls with short sleeps and calls Update on the way,
 * while the other tests use clips long enough to be still running when the state is read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/OpenALAudio.h"
#include "engine/base/Log.h"

namespace {
// OpenAL Soft's "null" driver mixes without any sound hardware, so the real
// back end runs in headless test machines too.
std::unique_ptr<engine::OpenALAudio> OpenNullDriver() {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // The echo switch is static and shared by the whole test process, so it goes back on before
    // the return, whether or not a back end was opened.
    engine::Log::SetEchoToStderr(false);
    auto audio = engine::OpenALAudio::Open();
    engine::Log::SetEchoToStderr(true);
    return audio;
}

engine::AudioClipPtr Tone(double seconds) {
    // Constant samples of 500 at 8000 Hz, mono: 0.1 seconds makes 800 samples, 5 seconds 40000.
    return engine::AudioClip::FromSamples("tone", std::vector<std::int16_t>(std::size_t(seconds * 8000), 500), 1, 8000);
}

// Real playback: waits (up to a generous limit) until the source stops.
bool WaitUntilStopped(engine::OpenALAudio& audio, engine::AudioSource& source) {
    // 300 rounds of 10 ms give at least three seconds before the wait is given up.
    for (int i = 0; i < 300 && source.IsPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.Update(0.01);
    }
    // Asks the source once more instead of trusting the loop count, so a stop during the last
    // round still counts.
    return !source.IsPlaying();
}
}  // namespace

TEST(OpenALAudio, PlaysAClipToItsEndAndReturnsTheVoice) {
    auto audio = OpenNullDriver();
    if (!audio) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    auto source = audio->CreateSource();
    source->SetClip(Tone(0.1));
    // At pitch 2 the 0.1 second clip is over in about 0.05 seconds.
    source->SetPitch(2);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(WaitUntilStopped(*audio, *source));

    // A missing clip (length 0) never plays; pause is not playing.
    auto silent = audio->CreateSource();
    engine::Log::SetEchoToStderr(false);
    silent->SetClip(engine::AudioClip::LoadWav("/nonexistent.wav"));
    engine::Log::SetEchoToStderr(true);
    silent->Play();
    EXPECT_FALSE(silent->IsPlaying());
    // The source that ran to its end is used again, now with a clip too long to finish between the
    // calls below.
    source->SetClip(Tone(5));
    source->Play();
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
}

TEST(OpenALAudio, VoicePoolRunsOutGracefullyAndRecovers) {
    auto audio = OpenNullDriver();
    if (!audio) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    auto clip = Tone(5);
    std::vector<engine::AudioSourcePtr> sources;
    // All 80 sources stay in the vector and their clip lasts five seconds, so no voice should come
    // free during the loop.
    for (int i = 0; i < 80; ++i) {
        sources.push_back(audio->CreateSource());
        sources.back()->SetClip(clip);
        engine::Log::SetEchoToStderr(false);
        sources.back()->Play();
        engine::Log::SetEchoToStderr(true);
    }
    int playing = 0;
    // Each bool adds 0 or 1. The bounds below fit any pool of 1 to 79 voices.
    for (auto& s : sources) playing += s->IsPlaying();
    EXPECT_GT(playing, 0);
    EXPECT_LT(playing, 80);
    // Dropping sources gives their voices back.
    sources.resize(10);
    // Seventy sources are gone, so a new one must find a voice although the pool had run out.
    auto late = audio->CreateSource();
    late->SetClip(clip);
    late->Play();
    EXPECT_TRUE(late->IsPlaying());
    audio->SetMasterVolume(0);
    EXPECT_EQ(audio->MasterVolume(), 0.f);
}

TEST(OpenALAudio, SourcesOutliveTheBackEndSafely) {
    auto audio = OpenNullDriver();
    if (!audio) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    auto source = audio->CreateSource();
    source->SetClip(Tone(5));
    source->Play();
    // The back end goes away in the middle of the clip, so the stop comes from the teardown and
    // not from the clip's end.
    audio.reset();
    EXPECT_FALSE(source->IsPlaying());
    source->Play();  // a detached source does nothing
    source->SetPitch(1.5f);
    EXPECT_FALSE(source->IsPlaying());
}
