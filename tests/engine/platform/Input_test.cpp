/*
 * Drives an Input by hand: events are injected, BeginFrame is called with an explicit game time,
 * and the queries after it show what that frame saw. No window or real clock takes part, so a
 * frame's contents follow from the calls made before it. Injected events wait for the next
 * BeginFrame, which is why the checks come after one. The timeline tests feed the same object from
 * text: ParseInputTimeline turns lines into events sorted by time, and these reach an Input
 * through ApplyInputEvent, SetTimeline or LoadTimeline. Log settings are global, so a test that
 * turns the stderr echo off turns it on again.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/InputState.h"
#include "engine/platform/InputTimeline.h"
#include "engine/platform/TempDir.h"

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

namespace {
// Searches by finger id because a finger's index can shift as others come and go. The pointer
// refers to an entry of Touches(), so it is used before the next BeginFrame; nullptr means the
// finger has no touch in this frame.
const engine::Touch* FindTouch(const Input& in, int finger) {
    for (const auto& t : in.Touches())
        if (t.fingerId == finger) return &t;
    return nullptr;
}
}  // namespace

TEST(Input, PressAndReleaseInsideOneFrameShowBothEdges) {
    Input in;
    in.BeginFrame(0);
    in.InjectButton("Fire", true);
    in.InjectButton("Fire", false);
    in.InjectKey("Escape", true);  // through the "Pause" binding, names in any case
    in.InjectKey("escape", false);
    // Not visible before the frame starts.
    EXPECT_FALSE(in.GetButtonDown("Fire"));
    // Both edges fall into this one frame, so Down and Up are true together, while GetButton gives
    // the state after all events: released.
    in.BeginFrame(0.016);
    EXPECT_TRUE(in.GetButtonDown("Fire"));
    EXPECT_TRUE(in.GetButtonUp("Fire"));
    EXPECT_FALSE(in.GetButton("Fire"));
    EXPECT_TRUE(in.GetButtonDown("Pause"));
    EXPECT_TRUE(in.GetButtonUp("Pause"));
    EXPECT_TRUE(in.GetKeyDown("escape"));
    // An edge lasts one frame; without new events the next BeginFrame clears it.
    in.BeginFrame(0.032);
    EXPECT_FALSE(in.GetButtonDown("Fire"));
    EXPECT_FALSE(in.GetButtonUp("Fire"));
    EXPECT_FALSE(in.GetButtonDown("Pause"));
}

TEST(Input, HeldButtonIsDownOnceThenHeldThenUp) {
    Input in;
    // Injected before any frame has begun; the first BeginFrame still picks it up.
    in.InjectKey("space", true);
    in.BeginFrame(0);
    EXPECT_TRUE(in.GetButtonDown("Submit"));
    EXPECT_TRUE(in.GetButton("Submit"));
    // A second key of the same button does not press it again, and releasing one
    // of two held keys keeps it held.
    in.InjectKey("return", true);
    // The order matters: return goes down before space comes up, so one key of Submit is held
    // throughout and neither edge may fire.
    in.InjectKey("space", false);
    in.BeginFrame(0.1);
    EXPECT_FALSE(in.GetButtonDown("Submit"));
    EXPECT_FALSE(in.GetButtonUp("Submit"));
    EXPECT_TRUE(in.GetButton("Submit"));
    // This was the last held key of Submit, so now the button itself goes up.
    in.InjectKey("return", false);
    in.BeginFrame(0.2);
    EXPECT_TRUE(in.GetButtonUp("Submit"));
    EXPECT_FALSE(in.GetButton("Submit"));
    // An unknown name reads as not held instead of failing.
    EXPECT_FALSE(in.GetButton("NoSuchButton"));
}

TEST(Input, KeyboardAxisGlidesAndSnaps) {
    Input in;
    in.BeginFrame(0);
    in.InjectKey("right", true);
    in.BeginFrame(0.1);  // sensitivity 3/s
    // From rest, 0.1 s at 3 per second gives 0.3.
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-5);
    // Another 0.4 s would add 1.2 and reach 1.5, but the axis stops at 1.
    in.BeginFrame(0.5);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.f);
    in.InjectKey("right", false);
    in.BeginFrame(0.6);  // gravity 3/s
    // With no key held the value falls back towards zero: 1 - 0.1 * 3 = 0.7.
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.7f, 1e-5);
    in.InjectKey("a", true);  // the opposite way snaps through zero first
    in.BeginFrame(0.7);
    // The snap drops 0.7 to 0 before the step, giving 0 - 0.3. Without it the step would only
    // reach 0.7 - 0.3 = 0.4.
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f, 1e-5);
    EXPECT_EQ(in.GetAxis("Unknown"), 0.f);
}

TEST(Input, ControllerStickAndInjectedAxes) {
    Input in;
    in.InjectControllerAxis("pad:lefty", -1.f);  // stick pushed up (SDL y is down)
    in.InjectControllerAxis("pad:leftx", 0.1f);  // inside the dead zone
    in.BeginFrame(0);
    EXPECT_FLOAT_EQ(in.GetAxis("JVertical"), 1.f);
    EXPECT_FLOAT_EQ(in.GetAxis("JHorizontal"), 0.f);
    in.InjectAxis("Vertical", -0.5f);
    in.InjectAxis("JVertical", -0.2f);  // smaller than the stick: the stick wins
    // The stick is not injected again; its last value holds between frames, so the -0.2 is still
    // compared with a full 1.
    in.BeginFrame(0.1);
    // An injected axis takes its value at once. A glide like that of the keys would only have got
    // to -0.3 in this 0.1 s.
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.5f);
    EXPECT_FLOAT_EQ(in.GetAxis("JVertical"), 1.f);
    in.InjectAxis("Vertical", 3.f);  // clamped
    in.BeginFrame(0.2);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.f);
}

TEST(Input, TouchPhasesAcrossFrames) {
    Input in;
    in.InjectTouch(3, TouchPhase::Began, {100, 200});
    in.BeginFrame(0);
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(100, 200));

    // No event for finger 3 here: the touch stays listed and its phase moves on from Began to
    // Stationary.
    in.BeginFrame(0.1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

    in.InjectTouch(3, TouchPhase::Moved, {110, 190});
    in.InjectTouch(3, TouchPhase::Moved, {120, 180});  // moves coalesce
    in.InjectTouch(5, TouchPhase::Began, {10, 10});
    in.BeginFrame(0.2);
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(FindTouch(in, 3)->phase, TouchPhase::Moved);
    // The delta covers the whole frame, from (100, 200) to (120, 180). The last move alone would
    // give (10, -10).
    EXPECT_EQ(FindTouch(in, 3)->deltaPosition, Vec2(20, -20));
    EXPECT_EQ(FindTouch(in, 5)->phase, TouchPhase::Began);

    in.InjectTouch(3, TouchPhase::Ended, {120, 180});
    // An ended touch stays listed for this one frame so that its end can be seen; the next
    // BeginFrame drops it.
    in.BeginFrame(0.3);
    EXPECT_EQ(FindTouch(in, 3)->phase, TouchPhase::Ended);
    EXPECT_EQ(FindTouch(in, 5)->phase, TouchPhase::Stationary);
    in.BeginFrame(0.4);
    EXPECT_EQ(FindTouch(in, 3), nullptr);
    EXPECT_EQ(in.TouchCount(), 1);

    in.InjectTouch(9, TouchPhase::Moved, {1, 1});  // unknown finger: dropped
    in.BeginFrame(0.5);
    EXPECT_EQ(FindTouch(in, 9), nullptr);
}

TEST(Input, TapInsideOneFrameIsNotLost) {
    Input in;
    in.BeginFrame(0);
    // A finger has one phase per frame, so these four events have to be spread over several
    // frames, in order.
    in.InjectTouch(0, TouchPhase::Began, {50, 60});
    in.InjectTouch(0, TouchPhase::Ended, {55, 60});
    in.InjectTouch(0, TouchPhase::Began, {300, 300});  // and a second tap of the same finger
    in.InjectTouch(0, TouchPhase::Ended, {300, 300});
    // Collects the phases of finger 0 over six frames, two more than the four events need, so a
    // repeated phase would show up as an extra entry.
    std::vector<TouchPhase> seen;
    for (int frame = 1; frame <= 6; ++frame) {
        in.BeginFrame(frame * 0.016);
        if (auto* t = FindTouch(in, 0)) seen.push_back(t->phase);
    }
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                             TouchPhase::Ended}));
}

// Key events injected between two frames, and what the frames after show: a
// tap is one press, and each further tap inside the same frame is one more
// press in a later frame, never merged and never doubled.
TEST(Input, FastKeyTapsAreEachSeenOnce) {
    struct Case {
        const char* name;
        std::vector<bool> events;  // down / up of "backspace", all before one frame
        int presses, releases;     // over the frames that follow
        bool heldAtEnd;
    };
    // Tracing "tap then hold": down, up, down gives two presses and one release, and the key is
    // still held at the end. A down for a key already down adds nothing.
    const Case cases[] = {
        {"one tap", {true, false}, 1, 1, false},
        {"two taps", {true, false, true, false}, 2, 2, false},
        {"three taps", {true, false, true, false, true, false}, 3, 3, false},
        {"tap then hold", {true, false, true}, 2, 1, true},
        {"repeated downs are one press", {true, true, true}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        in.BeginFrame(0);
        for (bool down : c.events) in.InjectKey("backspace", down);
        int presses = 0, releases = 0;
        // Eight frames are more than three taps need, so a press reported twice would raise the
        // count.
        for (int frame = 1; frame <= 8; ++frame) {
            in.BeginFrame(frame * 0.016);
            presses += in.GetKeyDown("backspace") ? 1 : 0;
            releases += in.GetKeyUp("backspace") ? 1 : 0;
            // Without auto-repeat a key has one stroke in the frame that shows its press and none
            // in the others, even when several taps were injected together.
            EXPECT_EQ(in.GetKeyStrokes("backspace"), in.GetKeyDown("backspace") ? 1 : 0);
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(releases, c.releases);
        EXPECT_EQ(in.GetKey("backspace"), c.heldAtEnd);
    }
}

TEST(Input, TwoTapsOfAButtonKeyInOneFrameAreTwoPresses) {
    Input in;
    in.BeginFrame(0);
    for (bool down : {true, false, true, false}) in.InjectKey("return", down);
    int submits = 0;
    // The spreading of taps has to carry through the binding from return to Submit: two frames of
    // the four show a press.
    for (int frame = 1; frame <= 4; ++frame) {
        in.BeginFrame(frame * 0.016);
        submits += in.GetButtonDown("Submit") ? 1 : 0;
    }
    EXPECT_EQ(submits, 2);
}

TEST(Input, AutoRepeatCountsAsStrokesButNeverAsAPress) {
    Input in;
    in.InjectKeyRepeat("backspace");  // not held: a stray repeat is ignored
    in.BeginFrame(0);
    EXPECT_EQ(in.GetKeyStrokes("backspace"), 0);
    in.InjectKey("backspace", true);
    // return is held as well, so that its repeat below can be checked against a bound button.
    in.InjectKey("return", true);
    in.BeginFrame(0.016);
    EXPECT_EQ(in.GetKeyStrokes("backspace"), 1);
    in.InjectKeyRepeat("BackSpace");
    in.InjectKeyRepeat("backspace");
    in.InjectKeyRepeat("return");
    in.BeginFrame(0.032);
    // The press was counted in the frame before; these two are the repeats alone, whose names
    // match in any case.
    EXPECT_EQ(in.GetKeyStrokes("backspace"), 2);
    EXPECT_FALSE(in.GetKeyDown("backspace"));
    EXPECT_FALSE(in.GetButtonDown("Submit"));  // holding Enter confirms once
    EXPECT_TRUE(in.GetKey("backspace"));
    // Strokes are counted per frame, so a held key without new repeats gives zero.
    in.BeginFrame(0.048);
    EXPECT_EQ(in.GetKeyStrokes("backspace"), 0);
    for (int i = 0; i < 100; ++i) in.InjectKeyRepeat("backspace");  // a flood is capped
    in.BeginFrame(0.064);
    // The exact cap is left open: more than one repeat must get through, but not all 100.
    EXPECT_GT(in.GetKeyStrokes("backspace"), 1);
    EXPECT_LT(in.GetKeyStrokes("backspace"), 100);
}

TEST(Input, TextEditsKeepTheOrderOfTextAndKeyStrokesForOneFrame) {
    Input in;
    in.BeginFrame(0);
    in.InjectText("ab");
    in.InjectKey("backspace", true);
    in.InjectKeyRepeat("backspace");
    in.InjectKey("backspace", false);
    in.InjectText("c");
    in.InjectKey("backspace", true);  // a second tap in the same frame is a stroke too
    in.InjectKey("backspace", false);
    // All five edits belong to this frame in the order they were injected, although the press of
    // the second tap is only shown by a later frame.
    in.BeginFrame(0.016);
    std::vector<std::string> seen;
    // An edit carries either text or a key name, and an empty key marks it as text.
    for (const auto& e : in.TextEdits()) seen.push_back(e.key.empty() ? "text:" + e.text : "key:" + e.key);
    EXPECT_EQ(seen, (std::vector<std::string>{"text:ab", "key:backspace", "key:backspace", "text:c", "key:backspace"}));
    in.BeginFrame(0.032);
    EXPECT_TRUE(in.TextEdits().empty()) << "edits last one frame, even while a tap still waits";
}

TEST(Input, AccelerationDefaultsFlatAndIsSettable) {
    Input in;
    in.BeginFrame(0);
    // Before any event the reading is that of a device lying flat: (0, 0, -1).
    EXPECT_EQ(in.Acceleration(), engine::Vec3(0, 0, -1));
    in.InjectAcceleration({0.5f, -0.5f, -0.7f});
    in.BeginFrame(0.1);
    EXPECT_EQ(in.Acceleration(), engine::Vec3(0.5f, -0.5f, -0.7f));
    in.SetCursorVisible(false);
    EXPECT_FALSE(in.IsCursorVisible());
}

TEST(InputTimeline, ParsesGoodLinesAndSkipsBadOnesWithALogLine) {
    engine::Log::SetEchoToStderr(false);
    std::vector<std::string> warnings;
    // The listener writes into the local vector by reference, so it is removed by its id right
    // after the parse.
    int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
    });
    const char* text =
        "# scripted run\n"
        "{\"t\":2,\"button\":\"Fire\",\"down\":true}\n"
        "{\"t\":1.5,\"axis\":\"Horizontal\",\"value\":-1}\n"
        "\n"
        "{\"t\":3,\"touch\":0,\"phase\":\"began\",\"x\":100,\"y\":200}\n"
        "not json at all\n"                                   // 6
        "{\"t\":\"soon\",\"button\":\"Fire\",\"down\":true}\n"  // 7
        "{\"t\":-1,\"key\":\"a\",\"down\":true}\n"              // 8
        "{\"t\":4,\"touch\":1,\"phase\":\"wiggle\",\"x\":1,\"y\":1}\n"  // 9
        "{\"t\":4,\"button\":\"Fire\"}\n"                       // 10
        "{\"t\":4,\"jump\":true}\n"                             // 11
        "{\"t\":5,\"accel\":[0,-1,0]}\n"
        "{\"t\":5,\"accel\":[0,1]}\n"                           // 13
        "{\"t\":6,\"key\":\"space\",\"down\":false}";
    auto events = engine::ParseInputTimeline(text, "run.jsonl");
    engine::Log::RemoveListener(id);
    engine::Log::SetEchoToStderr(true);

    // Of the 14 lines one is a comment, one is blank and seven are bad, which leaves five events.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, engine::InputEvent::Kind::Axis);  // sorted by time
    EXPECT_DOUBLE_EQ(events[0].t, 1.5);
    EXPECT_FLOAT_EQ(events[0].value, -1.f);
    EXPECT_EQ(events[1].name, "Fire");
    EXPECT_TRUE(events[1].down);
    EXPECT_EQ(events[2].kind, engine::InputEvent::Kind::Touch);
    EXPECT_EQ(events[2].position, Vec2(100, 200));
    EXPECT_EQ(events[3].accel, engine::Vec3(0, -1, 0));
    EXPECT_EQ(events[4].kind, engine::InputEvent::Kind::Key);

    ASSERT_EQ(warnings.size(), 7u);
    // Line numbers count from 1 and include the comment and the blank line, so each warning points
    // at the real place in the text.
    const char* lines[] = {":6:", ":7:", ":8:", ":9:", ":10:", ":11:", ":13:"};
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_NE(warnings[i].find(std::string("run.jsonl") + lines[i]), std::string::npos) << warnings[i];
    }
}

TEST(InputTimeline, KeyRepeatsSurviveARecordingAndBadOnesAreRefused) {
    engine::InputEvent repeat;
    repeat.kind = engine::InputEvent::Kind::KeyRepeat;
    repeat.name = "backspace";
    repeat.t = 2.25;
    repeat.frame = 7;
    const std::string line = engine::EncodeInputEvent(repeat);
    engine::Log::SetEchoToStderr(false);
    // A repeat of false or 1 is refused, so only the encoded line in front yields an event.
    auto events = engine::ParseInputTimeline(line +
                                                 "\n{\"t\":3,\"key\":\"x\",\"repeat\":false}\n"
                                                 "{\"t\":3,\"key\":\"x\",\"repeat\":1}",
                                             "rec.jsonl");
    engine::Log::SetEchoToStderr(true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, engine::InputEvent::Kind::KeyRepeat);
    EXPECT_EQ(events[0].name, "backspace");
    EXPECT_EQ(events[0].frame, 7);
    // Encoding the parsed event again must give the same text, so nothing is lost or reformatted
    // on the way.
    EXPECT_EQ(engine::EncodeInputEvent(events[0]), line);

    // Replayed into an input, the repeat strikes the held key once more.
    Input in;
    // The key has to be held first, because a repeat of a key that is not down is ignored.
    in.InjectKey("backspace", true);
    in.BeginFrame(0);
    engine::ApplyInputEvent(events[0], in);
    in.BeginFrame(0.016);
    // The press belongs to the frame before, so this 1 is the repeat alone.
    EXPECT_EQ(in.GetKeyStrokes("backspace"), 1);
    EXPECT_FALSE(in.GetKeyDown("backspace"));
}

TEST(InputTimeline, AppliedInBeginFrameByGameTime) {
    testutil::TempDir dir;
    std::string path = dir.File("input.json");
    {
        // This file is one JSON array, while the other timelines here hold one object per line;
        // LoadTimeline takes it just the same.
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("[{\"t\":0.5,\"button\":\"Fire\",\"down\":true},"
                   " {\"t\":0.51,\"button\":\"Fire\",\"down\":false},"
                   " {\"t\":1,\"axis\":\"Horizontal\",\"value\":-1},"
                   " {\"t\":1,\"touch\":2,\"phase\":\"began\",\"x\":10,\"y\":20}]",
                   f);
        std::fclose(f);
    }
    Input in;
    ASSERT_TRUE(in.LoadTimeline(path));
    in.BeginFrame(0.48);
    EXPECT_FALSE(in.GetButtonDown("Fire"));
    in.BeginFrame(0.52);  // both edges due in this frame
    EXPECT_TRUE(in.GetButtonDown("Fire"));
    EXPECT_TRUE(in.GetButtonUp("Fire"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.f);
    // An event is due once its time is reached, equality included: both events at t 1 come in the
    // frame of time 1.0.
    in.BeginFrame(1.0);
    EXPECT_EQ(in.GetAxis("Horizontal"), -1.f);
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.BeginFrame(5.0);
    EXPECT_EQ(in.GetAxis("Horizontal"), -1.f);  // held until changed
    // Nothing is left waiting once the last event has been applied.
    EXPECT_EQ(in.PendingTimelineEvents(), 0u);

    engine::Log::SetEchoToStderr(false);
    EXPECT_FALSE(in.LoadTimeline(dir.File("missing.json")));
    engine::Log::SetEchoToStderr(true);
}

TEST(Input, TypedTextLastsOneFrameAndOutOfRangeTouchIsHarmless) {
    Input in;
    in.InjectText("pi");
    // Texts injected before the same frame are joined in order, and bytes outside ASCII pass
    // through unchanged.
    in.InjectText("l\xc3\xb6t");
    in.BeginFrame(0);
    EXPECT_EQ(in.TypedText(), "pil\xc3\xb6t");
    in.BeginFrame(0.1);
    EXPECT_EQ(in.TypedText(), "");
    // There are no touches, so index 0 is already past the end; it and a negative index both give
    // a touch with fingerId -1.
    EXPECT_EQ(in.GetTouch(0).fingerId, -1);
    EXPECT_EQ(in.GetTouch(-3).fingerId, -1);

    auto events = engine::ParseInputTimeline("{\"t\":1,\"text\":\"abc\"}\n", "t");
    // Takes events that are already parsed, without a file.
    in.SetTimeline(events);
    in.BeginFrame(1);
    EXPECT_EQ(in.TypedText(), "abc");
}
