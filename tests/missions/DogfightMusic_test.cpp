// The dogfight music: the crossfade between the level's loop and the dogfight
// loop frame by frame (entering, holding for 10 s, leaving, a paused frame, the
// presentation switch), and its life with the mission's music: silent from the
// strike's start, named once when it is first heard, gone in the hangar and at
// the mission's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/app/Services.h"
#include "engine/audio/NullAudio.h"
#include "flow/GameManager.h"
#include "missions/MissionSounds.h"

TEST(DogfightSwell, CrossfadesOverASequenceOfFrames) {
    struct Frame {
        const char* what;
        float dt, dfc;
        bool presentation;
        float timer, background, dogfight;  // after the frame
    };
    const Frame frames[] = {
        {"no dogfight yet", 0.5f, 0.5f, false, -0.5f, 0.75f, 0.f},
        {"enter: progress above 0.8", 0.5f, 0.9f, false, 9.5f, 0.375f, 0.375f},
        {"hold", 0.5f, 0.81f, false, 9.5f, 0.1875f, 0.5625f},
        {"0.8 itself is no dogfight", 0.25f, 0.8f, false, 9.25f, 0.140625f, 0.609375f},
        {"a long frame moves all the way", 2.f, 0.f, false, 7.25f, 0.f, 0.75f},
        {"a paused frame holds the volumes", 0.f, 0.95f, false, 10.f, 0.f, 0.75f},
        {"still inside the 10 s", 9.5f, 0.f, false, 0.5f, 0.f, 0.75f},
        {"leave", 0.5f, 0.f, false, 0.f, 0.375f, 0.375f},
        {"fading back", 0.5f, 0.f, false, -0.5f, 0.5625f, 0.1875f},
        {"presentation: the dogfight loop silent, the level's left alone", 0.5f, 0.9f, true, 9.5f, 0.5625f, 0.f},
        {"presentation off again", 1.f, 0.f, false, 8.5f, 0.f, 0.75f},
    };
    DogfightSwell s;
    EXPECT_FLOAT_EQ(s.Background, 0.75f);
    EXPECT_FLOAT_EQ(s.Dogfight, 0.f);
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        s.Step(f.dt, f.dfc, f.presentation);
        EXPECT_NEAR(s.DFCMusicTimer, f.timer, 1e-5);
        EXPECT_NEAR(s.Background, f.background, 1e-5);
        EXPECT_NEAR(s.Dogfight, f.dogfight, 1e-5);
    }
}

namespace {
class DogfightMusic : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = engine::Kernel().audio;
        engine::Kernel().audio = &audio_;
        MissionSounds::Reset();
    }
    void TearDown() override {
        MissionSounds::Reset();
        engine::Kernel().audio = saved_;
    }
    static long Heard() {
        const auto& p = MissionSounds::Played();
        return std::count(p.begin(), p.end(), std::string("music:dogfight"));
    }
    engine::NullAudio audio_;

private:
    engine::IAudio* saved_ = nullptr;
};
}  // namespace

TEST_F(DogfightMusic, SwellsWithTheMissionMusicOnlyAndIsNamedOnceWhenHeard) {
    // Before any level's music: nothing to swell.
    MissionSounds::StepDogfight(0.5f, 0.9f);
    EXPECT_FLOAT_EQ(MissionSounds::Swell().Dogfight, 0.f);

    MissionSounds::PlayMusic("Music/Level2");
    for (int i = 0; i < 30; ++i) MissionSounds::StepDogfight(0.1f, 0.f);
    EXPECT_FLOAT_EQ(MissionSounds::Swell().Dogfight, 0.f);
    EXPECT_EQ(Heard(), 0);  // silent so far: not named

    for (int i = 0; i < 30; ++i) MissionSounds::StepDogfight(0.1f, 0.95f);
    EXPECT_GT(MissionSounds::Swell().Dogfight, 0.7f);
    EXPECT_LT(MissionSounds::Swell().Background, 0.05f);
    EXPECT_EQ(Heard(), 1);

    // The end of the mission stops it; stepping afterwards changes nothing.
    MissionSounds::PlayFinish(END_REASON::Victory);
    const float after = MissionSounds::Swell().Dogfight;
    MissionSounds::StepDogfight(1.f, 0.f);
    EXPECT_FLOAT_EQ(MissionSounds::Swell().Dogfight, after);

    // A new strike starts silent again and names it again when it is heard.
    MissionSounds::PlayMusic("Music/Level3");
    EXPECT_FLOAT_EQ(MissionSounds::Swell().Dogfight, 0.f);
    EXPECT_FLOAT_EQ(MissionSounds::Swell().Background, DogfightSwell::MaxVolume);
    MissionSounds::StepDogfight(0.1f, 0.95f);
    EXPECT_EQ(Heard(), 2);

    // The hangar's music ends the swell.
    MissionSounds::PlayMusic("Hangar");
    const float inHangar = MissionSounds::Swell().Dogfight;
    MissionSounds::StepDogfight(1.f, 0.95f);
    EXPECT_FLOAT_EQ(MissionSounds::Swell().Dogfight, inHangar);
    EXPECT_EQ(Heard(), 2);
}
