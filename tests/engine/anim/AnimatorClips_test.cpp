/*
 * Checks how clips play through an Animator: which timed events reach the handler, and what pose
 * the curves give. The shared graph has a looping clip with events at its start, middle and end,
 * and a second clip with curves and a single event. The tests attach a Recorder before the first
 * step, because that step already delivers the event at time 0, then compare the names in order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"

using namespace engine;

namespace {
ControllerPtr Clips() {
    static ControllerPtr c = AnimatorController::Parse(R"({
      "parameters": [{"name": "Start", "type": "trigger"}, {"name": "AnimSpeed", "type": "float", "default": 1}],
      "clips": {
        "Loop": {"length": 1, "loop": true,
                 "events": [{"time": 0, "function": "Begin"}, {"time": 0.5, "function": "Half", "string": "s", "float": 2.5, "int": 7},
                            {"time": 1, "function": "End"}]},
        "Fly": {"position": {"x": [{"t": 0, "v": 0, "out": 5}, {"t": 2, "v": 10, "in": 5}], "y": [{"t": 0, "v": 3}]},
                "euler": {"y": [{"t": 0, "v": 0, "out": 45}, {"t": 2, "v": 90, "in": 45}]},
                "rotation": {"w": [{"t": 0, "v": 2}], "y": [{"t": 0, "v": 0}]},
                "events": [{"time": 1, "function": "Mid"}]}
      },
      "default": "Looping",
      "states": [
        {"name": "Looping", "clip": "Loop", "speedParameter": "AnimSpeed",
         "transitions": [{"to": "Flying", "conditions": [{"param": "Start"}]}]},
        {"name": "Flying", "clip": "Fly"}
      ]
    })", "clips");
    return c;
}

struct Recorder {
    std::vector<std::string> names;
    std::vector<AnimEvent> all;
    // The handler captures this, so the Recorder must stay at its address for as long as the
    // Animator may fire events.
    Animator::EventHandler Handler() {
        return [this](const AnimEvent& e) {
            names.push_back(e.function);
            all.push_back(e);
        };
    }
};
}  // namespace

TEST(AnimatorClips, LoopingEventsFireOncePerPlay) {
    ASSERT_FALSE(Clips()->Empty());
    Animator a(Clips());
    Recorder r;
    a.SetEventHandler(r.Handler());
    // Two full loops give three events each, and the remaining 0.52 s passes Begin and Half again.
    // The extra 0.02 s keeps Half at 2.5 s clear of rounding.
    for (int i = 0; i < 126; ++i) a.Step(0.02f);  // 2.52 s
    EXPECT_EQ(r.names, (std::vector<std::string>{"Begin", "Half", "End", "Begin", "Half", "End", "Begin", "Half"}));
    EXPECT_EQ(r.all[1].stringParameter, "s");
    EXPECT_EQ(r.all[1].floatParameter, 2.5f);
    EXPECT_EQ(r.all[1].intParameter, 7);
}

TEST(AnimatorClips, OneLongStepStillDeliversEveryEvent) {
    Animator a(Clips());
    Recorder r;
    a.SetEventHandler(r.Handler());
    // One step crosses the loop point twice and ends at 0.25 of the third play, past its Begin but
    // before its Half.
    a.Step(2.25f);
    EXPECT_EQ(r.names, (std::vector<std::string>{"Begin", "Half", "End", "Begin", "Half", "End", "Begin"}));
}

TEST(AnimatorClips, NonLoopingClipEventsFireOnceAndPoseHoldsAtTheEnd) {
    Animator a(Clips());
    Recorder r;
    a.SetEventHandler(r.Handler());
    a.SetTrigger("Start");
    a.Step(0.01f);
    ASSERT_EQ(a.CurrentStateName(), "Flying");
    // Looping may already have delivered Begin in the step that left it, so the list restarts for
    // Flying.
    r.names.clear();
    a.Step(1.f);
    auto pose = a.CurrentPose();
    ASSERT_TRUE(pose && pose->position && pose->eulerDegrees && pose->rotation);
    // Both tangents equal the slope 10 / 2 = 5, so the curve is a straight line and gives 5 at 1
    // s. The step that entered Flying adds no time to it.
    EXPECT_NEAR(pose->position->x, 5.f, 1e-5);
    EXPECT_EQ(pose->position->y, 3.f);
    EXPECT_EQ(pose->position->z, 0.f);  // not animated
    EXPECT_NEAR(pose->eulerDegrees->y, 45.f, 1e-4);
    // The keys give w = 2 and y = 0, so dividing by the length 2 leaves w = 1.
    EXPECT_NEAR(pose->rotation->w, 1.f, 1e-6);  // normalised
    // Ten more seconds run far past the last keys at 2 s: Mid must not repeat and x must stay at
    // its final 10.
    for (int i = 0; i < 10; ++i) a.Step(1.f);
    EXPECT_EQ(r.names, std::vector<std::string>{"Mid"});
    EXPECT_NEAR(a.CurrentPose()->position->x, 10.f, 1e-5);
}

TEST(AnimatorClips, EventsFollowTheSpeedParameter) {
    Animator a(Clips());
    Recorder r;
    a.SetEventHandler(r.Handler());
    a.SetFloat("AnimSpeed", 0.35f);
    for (int i = 0; i < 50; ++i) a.Step(0.02f);  // 1 s of steps = 0.35 s of clip
    EXPECT_EQ(r.names, std::vector<std::string>{"Begin"});
    // The last of these steps crosses Half: 71 steps make 0.497 s of clip, 72 make 0.504 s.
    for (int i = 0; i < 22; ++i) a.Step(0.02f);  // 1.44 s = 0.504 s of clip
    EXPECT_EQ(r.names, (std::vector<std::string>{"Begin", "Half"}));
}

TEST(AnimatorClips, NoHandlerIsFine) {
    Animator a(Clips());
    // Two seconds of the looping clip, so events do come due with no handler set.
    for (int i = 0; i < 100; ++i) a.Step(0.02f);
    EXPECT_EQ(a.CurrentStateName(), "Looping");
}
