/*
 * Tests the App's frame loop over a manual clock, which moves when a test advances it or when the
 * loop waits between frames. Tests put fake renderer, window and audio services into the Kernel as
 * needed. The Phases component, the fake renderer and a trigger callback append to one shared
 * list, which shows the order of calls within a frame. Other tests count fixed steps under
 * different time scales, compare the clocks, and check how a run ends.
 */
#include "engine/app/App.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

using namespace engine;

namespace {
// Outlives the tests, so AppTest clears it in SetUp; some tests clear it again to look at one
// frame or the shutdown alone.
std::vector<std::string> gOrder;

class Phases : public Behaviour {
public:
    // One entry per fixed step, because a frame can hold several, while the frame values below
    // keep the latest Update.
    std::vector<double> stepNow, stepDelta;
    // Start at -1, so an Update that did not run shows up in the checks.
    double frameNow = -1, frameDelta = -1;
    void FixedStep() override {
        gOrder.push_back("fixed");
        stepNow.push_back(Time::Now());
        stepDelta.push_back(Time::Delta());
    }
    void Update() override {
        gOrder.push_back("update");
        frameNow = Time::Now();
        frameDelta = Time::Delta();
    }
    void LateUpdate() override { gOrder.push_back("late"); }
    void OnQuit() override { gOrder.push_back("quit"); }
};

class StepCounter : public Behaviour {
public:
    int steps = 0;
    void FixedStep() override { ++steps; }
};

struct FakeRenderer : IRenderer {
    int frames = 0;
    void RenderFrame() override {
        ++frames;
        gOrder.push_back("render");
    }
    bool IsHeadless() const override { return true; }
};

struct FakeWindow : IWindow {
    // PollEvents returns this, so setting it to false makes the loop see the window as closed.
    bool open = true;
    int presents = 0;
    bool headless = false;
    bool PollEvents() override { return open; }
    void Present() override { ++presents; }
    int Width() const override { return 1280; }
    int Height() const override { return 720; }
    bool IsHeadless() const override { return headless; }
};

struct FakeAudio : IAudio {
    // Sum of the deltas passed to Update, to be compared with the clock at the end of a run.
    double advanced = 0;
    void Update(double realDelta) override { advanced += realDelta; }
    AudioSourcePtr CreateSource() override { return nullptr; }
    void SetListener(Vec3, Vec3, Vec3) override {}
    void SetMasterVolume(float) override {}
    float MasterVolume() const override { return 1.f; }
    bool IsHeadless() const override { return true; }
};

class AppTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        gOrder.clear();
    }
};
}  // namespace

TEST_F(AppTest, FrameOrderStepsThenTriggersThenUpdateLateRender) {
    FakeRenderer renderer;
    Kernel().renderer = &renderer;
    auto* p = GameObject::Create("P")->AddComponent<Phases>();
    std::vector<double> triggerDts;
    // Runs after each fixed step and not once per frame, as the alternating "fixed" and "trigger"
    // entries show.
    app->triggerPass = [&](double dt) {
        gOrder.push_back("trigger");
        triggerDts.push_back(dt);
    };
    app->StepFrame(0.045);  // two 0.02 steps fit, 0.005 carries over
    EXPECT_EQ((std::vector<std::string>{"fixed", "trigger", "fixed", "trigger", "update", "late", "render"}), gOrder);
    // The expected values are floats widened to double, as the step length is; a plain 0.02 would
    // not compare equal.
    EXPECT_EQ(triggerDts, (std::vector<double>{0.02f, 0.02f}));
    // Inside a step, delta and "now" are the step's values.
    ASSERT_EQ(p->stepNow.size(), 2u);
    EXPECT_NEAR(p->stepNow[0], 0.02, 1e-9);
    EXPECT_NEAR(p->stepNow[1], 0.04, 1e-9);
    EXPECT_FLOAT_EQ(p->stepDelta[0], 0.02f);
    // Update sees the whole frame's time, 0.045, not the 0.04 that the steps reached.
    EXPECT_NEAR(p->frameNow, 0.045, 1e-9);
    EXPECT_FLOAT_EQ(p->frameDelta, 0.045f);
    gOrder.clear();
    app->StepFrame(0.016);  // 0.005 + 0.016 = 0.021: one step
    EXPECT_EQ(gOrder.front(), "fixed");
    // Two steps from the first frame and one from the second.
    EXPECT_EQ(app->Steps(), 3u);
    EXPECT_EQ(app->Frames(), 2u);
}

TEST_F(AppTest, StepsPerRealSecondFollowScaleAndFixedDelta) {
    auto* c = GameObject::Create("C")->AddComponent<StepCounter>();
    // One real second should give scale / fixedDelta steps: 3 / 0.02 = 150, and 0.25 / 0.005 = 50.
    struct Case {
        float scale, fixedDelta;
        int steps;
    } cases[] = {
        {1.f, 0.02f, 50},
        {3.f, 0.02f, 150},
        {0.25f, 0.02f * 0.25f, 50},  // kill camera: step shrinks with the scale
        {0.f, 0.02f, 0},
        {1.f, 0.01f, 100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        Time::SetScale(k.scale);
        Time::SetFixedDelta(k.fixedDelta);
        c->steps = 0;
        Frames(60);
        // The margin of one step allows for rounding and for time carried over from the case
        // before.
        EXPECT_NEAR(c->steps, k.steps, 1);
    }
}

TEST_F(AppTest, ZeroFixedDeltaIsGuardedAndStepsPerFrameCapped) {
    auto* c = GameObject::Create("C")->AddComponent<StepCounter>();
    // Steps of length 0 would not use up a frame's time, so the setter has to keep a positive
    // value.
    Time::SetFixedDelta(0.f);  // 0.02 x scale 0
    EXPECT_GT(Time::FixedDelta(), 0.f);
    // Zero is replaced without a report, whereas the negative and NaN calls below must lead to
    // one.
    EXPECT_TRUE(problems.empty());
    Time::SetFixedDelta(-1.f);
    EXPECT_GT(Time::FixedDelta(), 0.f);
    // NaN makes ordered comparisons false, so a check for value <= 0 alone would let it through.
    Time::SetFixedDelta(std::nanf(""));
    EXPECT_GT(Time::FixedDelta(), 0.f);
    EXPECT_TRUE(Reported({"fixed delta"}));
    Time::SetFixedDelta(0.02f);
    app->Config().maxStepsPerFrame = 4;
    // Raised above the 1 s frame so that the step cap, and not the limit on the delta, is what
    // holds back the 50 steps.
    Time::SetMaximumDelta(10.f);
    app->StepFrame(1.0);  // 50 steps due
    EXPECT_EQ(c->steps, 4);
    EXPECT_GT(app->DroppedSteps(), 0u);
    app->StepFrame(1.0 / 60.0);  // the backlog was dropped, not carried
    // A frame of 1/60 s is shorter than one step, so it can add at most one to the 4 already run.
    EXPECT_LE(c->steps, 5);
}

TEST_F(AppTest, ClocksScaledUnscaledRealAndSmoothed) {
    Time::SetScale(0.f);
    Frames(30);
    EXPECT_EQ(Time::Now(), 0.0);
    EXPECT_NEAR(Time::UnscaledTime(), 0.5, 1e-9);
    // Real time comes from the Kernel clock and ignores the scale.
    EXPECT_NEAR(Time::RealSinceStartup(), 0.5, 1e-9);
    // No frame runs here, so the jump to 10.5 shows that real time is read straight from the
    // clock.
    clock.Advance(10);
    EXPECT_NEAR(Time::RealSinceStartup(), 10.5, 1e-9);
    Time::SetScale(2.f);
    Frames(30);
    // Thirty frames of 1/60 s at scale 2 add 1 s, on top of the 0 from the paused frames.
    EXPECT_NEAR(Time::Now(), 1.0, 1e-6);
    EXPECT_NEAR(Time::SmoothDelta(), 2.0 / 60.0, 1e-3);
    Time::SetScale(-1.f);
    // A negative scale is clamped to 0, so game time cannot run backwards.
    EXPECT_EQ(Time::Scale(), 0.f);
}

TEST_F(AppTest, RunForEndsEvenWhilePausedAndQuitCallsOnQuit) {
    GameObject::Create("P")->AddComponent<Phases>();
    Time::SetScale(0.f);
    // The duration is not counted in game time, which stands still at scale 0. Two seconds give 2
    // x 60 = 120 frames and no steps.
    app->RunFor(2.0);  // headless: fixed 1/60 frames, no sleeping
    EXPECT_EQ(app->Frames(), 120u);
    EXPECT_EQ(app->Steps(), 0u);
    Time::SetScale(1.f);
    app->RunFor(1.0);
    EXPECT_NEAR(double(app->Steps()), 50.0, 1.0);
    // The paused run added nothing, so game time holds the second run alone.
    EXPECT_NEAR(app->GameTime(), 1.0, 1e-6);
    gOrder.clear();
    // Requested before Run, so no update or step is logged, just the quit call.
    App::RequestQuit();
    app->Run();  // returns at once and shuts down
    EXPECT_EQ(gOrder, std::vector<std::string>{"quit"});
}

TEST_F(AppTest, WindowedLoopCapsAt60AndStopsWhenWindowCloses) {
    FakeWindow window;
    FakeAudio audio;
    Kernel().window = &window;
    Kernel().audio = &audio;
    // Selects the paced loop, in contrast to the headless run above, which does not sleep.
    Kernel().headless = false;
    int frames = 0;
    app->onFrameEnd = [&] {
        // Frame 120 closes the window, the one thing that ends this run, and at 60 frames a second
        // that is 2 s.
        if (++frames == 120) window.open = false;
    };
    app->Run();
    // 120 frames took two seconds of the (manual) clock: the cap slept between them.
    EXPECT_GE(frames, 120);
    EXPECT_NEAR(clock.Seconds(), 2.0, 0.05);
    EXPECT_EQ(window.presents, frames);
    EXPECT_NEAR(audio.advanced, 2.0, 0.05);
}
