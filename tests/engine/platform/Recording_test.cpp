// Recordings of the input: every event kind survives the trip through a line,
// a recorded run replays into the same frames (even while game time stands
// still), and a damaged or foreign file is told apart from a good one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/InputState.h"
#include "engine/platform/InputTimeline.h"
#include "engine/platform/TempDir.h"

using engine::InputEvent;
using Kind = engine::InputEvent::Kind;

namespace {
std::string ReadFile(const std::string& path) {
    std::string text;
    // EXPECT instead of ASSERT, because gtest's ASSERT macros return without a value and so cannot
    // be used in a function that returns one.
    EXPECT_TRUE(engine::fileops::ReadAll(path, text)) << path;
    return text;
}

// A small recording made through the input itself: two frames of events, the
// second while game time stands still (a message is open).
std::string MakeRecording(const testutil::TempDir& dir) {
    const std::string path = dir.File("run.jsonl");
    engine::Input in;
    // The second argument describes the run; it is kept with the recording and comes back as
    // TimelineCheck::run.
    EXPECT_TRUE(in.StartRecording(path, "{\"seed\":7,\"sandbox\":\"2\"}"));
    in.BeginFrame(0);
    in.InjectKey("space", true);
    in.BeginFrame(0.1);
    in.InjectKey("space", false);
    in.InjectAxis("Horizontal", 0.3f);
    // Same time as the frame before, so only the frame number tells the release and the axis
    // change apart from the press.
    in.BeginFrame(0.1);
    // Has to come before the file is read: it ends the recording with the closing line that
    // CheckInputTimeline looks for.
    in.StopRecording();
    return ReadFile(path);
}
}  // namespace

TEST(InputRecording, EveryEventKindReadsBackAsItWasWritten) {
    // 0.1 / 3 has no short decimal form, so it only comes back equal if the line holds enough
    // digits.
    InputEvent axis{0.1 / 3, Kind::Axis, "Horizontal", -0.3f};
    InputEvent button{2, Kind::Button, "Fire", 0, true};
    InputEvent key{2.5, Kind::Key, "left shift", 0, false};
    InputEvent touch{3, Kind::Touch, ""};
    touch.finger = 4, touch.phase = engine::TouchPhase::Ended, touch.position = {100.25f, 7.5f};
    InputEvent accel{4, Kind::Accel, ""};
    accel.accel = {0.1f, -0.7f, -0.2f};
    // Text outside ASCII together with quotes, which JSON needs escaped.
    InputEvent text{5, Kind::Text, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \"x\""};
    InputEvent pad{6, Kind::Pad, "pad:leftx", 0.45f};
    InputEvent mouse{7, Kind::Mouse, ""};
    mouse.position = {640, 360.5f};
    InputEvent wheel{8, Kind::Wheel, "", -2};
    for (InputEvent e : {axis, button, key, touch, accel, text, pad, mouse, wheel}) {
        // Too large for 32 bits, so a frame number narrowed anywhere on the way would differ.
        e.frame = 123456789012LL;
        const std::string line = engine::EncodeInputEvent(e);
        auto back = engine::ParseInputTimeline(line, "t");
        ASSERT_EQ(back.size(), 1u) << line;
        const InputEvent& b = back[0];
        EXPECT_EQ(b.t, e.t) << line;  // bit for bit: the replay must land in the same frame
        EXPECT_EQ(b.frame, e.frame) << line;
        EXPECT_EQ(b.kind, e.kind) << line;
        EXPECT_EQ(b.name, e.name) << line;
        EXPECT_EQ(b.value, e.value) << line;
        EXPECT_EQ(b.down, e.down) << line;
        // The fields below are compared only for the kinds that use them.
        if (e.kind == Kind::Touch) {
            EXPECT_EQ(b.finger, e.finger);
            EXPECT_EQ(b.phase, e.phase);
        }
        if (e.kind == Kind::Touch || e.kind == Kind::Mouse) {
            EXPECT_EQ(b.position.x, e.position.x);
            EXPECT_EQ(b.position.y, e.position.y);
        }
        if (e.kind == Kind::Accel) {
            EXPECT_EQ(b.accel.y, e.accel.y);
        }
    }
}

TEST(InputRecording, ARecordedRunReplaysIntoTheSameFramesWhileTimeStandsStill) {
    testutil::TempDir dir;
    const std::string text = MakeRecording(dir);
    const engine::TimelineCheck check = engine::CheckInputTimeline(text);
    ASSERT_TRUE(check.ok) << check.error;
    EXPECT_TRUE(check.recording);
    EXPECT_TRUE(check.closed);
    EXPECT_NE(check.run.find("\"seed\":7"), std::string::npos) << check.run;

    engine::Input in;
    in.SetTimeline(engine::ParseInputTimeline(text, "run.jsonl"));
    // The replay makes the same BeginFrame calls as MakeRecording, 0, 0.1 and 0.1, because
    // recorded events are matched to frames by number.
    in.BeginFrame(0);
    EXPECT_FALSE(in.GetKey("space"));
    in.BeginFrame(0.1);  // the press, injected before this frame began
    EXPECT_TRUE(in.GetKeyDown("space"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.f);
    // The same game time again: by time alone the release would already have
    // come with the press; by frame it comes now.
    in.BeginFrame(0.1);
    EXPECT_TRUE(in.GetKeyUp("space"));
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.3f);
    EXPECT_EQ(in.PendingTimelineEvents(), 0u);
}

TEST(InputRecording, ARecordingOfAReplayIsTheSameRecording) {
    testutil::TempDir dir;
    const std::string first = MakeRecording(dir);
    const std::string again = dir.File("again.jsonl");
    {
        engine::Input in;
        in.SetTimeline(engine::ParseInputTimeline(first, "run.jsonl"));
        // Recording and replaying on one Input: events that come from the timeline are written out
        // like injected ones. The run description repeats the one in MakeRecording, since the
        // whole files are compared.
        ASSERT_TRUE(in.StartRecording(again, "{\"seed\":7,\"sandbox\":\"2\"}"));
        // The repeated 0.1 stands for the frame in which time stood still.
        for (double t : {0.0, 0.1, 0.1}) in.BeginFrame(t);
    }  // the destructor closes it
    EXPECT_EQ(ReadFile(again), first);
}

TEST(InputRecording, DamagedAndForeignFilesAreRefusedWithTheirReason) {
    testutil::TempDir dir;
    const std::string good = MakeRecording(dir);
    // The first line is the header, so the first event starts right after the first line break.
    const std::size_t firstEvent = good.find('\n') + 1;
    const std::size_t closing = good.rfind("{\"end\"");
    std::string flipped = good;
    // The recorded 0.3f reads 0.30000001192092896, which is 19 characters. The replacement is just
    // as long and still a valid number, so only the closing line can reveal the change.
    flipped.replace(flipped.find("0.30000001192092896"), 19, "0.40000000596046448");
    struct Case {
        const char* what;
        std::string text;
        bool ok, recording, closed;
        const char* reason;  // part of the error
    };
    // A recording without its closing line is still accepted, with closed false, since a run that
    // died leaves one. Where the line is present it must agree with the events before it, and
    // nothing may follow it. A text without the recording header is judged less strictly: a plain
    // timeline passes despite a bad line, and so does a blank text. The picture gives its length,
    // 16, because it contains zero bytes that would otherwise end the string.
    const Case cases[] = {
        {"whole", good, true, true, true, ""},
        {"cut after an event (the run died)", good.substr(0, closing), true, true, false, ""},
        {"an event changed", flipped, false, true, false, "closing line does not match"},
        {"an event missing", good.substr(0, firstEvent) + good.substr(good.find('\n', firstEvent) + 1), false, true,
         false, "closing line does not match"},
        {"cut inside a line", good.substr(0, firstEvent + 10), false, true, false, "line 2: not valid JSON"},
        {"a line that is no event", good.substr(0, firstEvent) + "{\"t\":1}\n" + good.substr(firstEvent), false, true,
         false, "line 2:"},
        {"text after the end", good + "{\"t\":9,\"key\":\"a\",\"down\":true}\n", false, true, true,
         "after the closing"},
        {"a newer format", "{\"replay\":2,\"game\":\"skylance\",\"run\":{}}\n", false, true, false, "format 2"},
        {"another program's recording", "{\"replay\":1,\"game\":\"other\"}\n", false, true, false, "another program"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, false, false, "not an input timeline"},
        {"some other JSON", "{\"mode\":\"Strike\",\"frames\":3}\n", false, false, false, "not an input timeline"},
        {"a plain timeline with a bad line", "{\"t\":1,\"axis\":\"Vertical\",\"value\":1}\nnonsense\n", true, false,
         false, ""},
        {"blank", "\n  \n", true, false, false, ""},
    };
    for (const Case& c : cases) {
        const engine::TimelineCheck check = engine::CheckInputTimeline(c.text);
        EXPECT_EQ(check.ok, c.ok) << c.what << ": " << check.error;
        EXPECT_EQ(check.recording, c.recording) << c.what;
        // For a refused text the closed column is not checked.
        if (c.ok) {
            EXPECT_EQ(check.closed, c.closed) << c.what;
        }
        // An empty reason is found in any string, so this asks something only of the refused
        // cases; their error goes into the failure message.
        EXPECT_NE(check.error.find(c.reason), std::string::npos) << c.what << ": " << check.error;
    }
}

TEST(InputRecording, AFileThatCannotBeMadeIsReportedAndNothingIsWritten) {
    engine::Log::SetEchoToStderr(false);
    engine::Input in;
    // The folder does not exist, so the file cannot be created and the call returns false.
    EXPECT_FALSE(in.StartRecording("/nonexistent-folder/run.jsonl", "{}"));
    in.InjectKey("a", true);
    in.BeginFrame(0);  // no file: nothing to write, nothing breaks
    // The input itself works on as if no recording had been asked for.
    EXPECT_TRUE(in.GetKey("a"));
    engine::Log::SetEchoToStderr(true);
}

TEST(InputRecording, AWindowedRunsFrameClockIsKeptAndHandedBackFrameByFrame) {
    testutil::TempDir dir;
    const std::string path = dir.File("clock.jsonl");
    // Uneven frames as a window gives them; a repeated delta is written once.
    const double deltas[] = {0.016, 0.016, 0.031, 0.012, 0.012, 0.250};
    {
        engine::Input in;
        ASSERT_TRUE(in.StartRecording(path, "{}"));
        double t = 0;
        for (double d : deltas) {
            // Noted before BeginFrame, so the delta belongs to the frame about to start. Replay
            // keeps the same order.
            in.NoteFrameDelta(d);
            in.BeginFrame(t += d);
        }
    }
    const std::string text = ReadFile(path);
    ASSERT_TRUE(engine::CheckInputTimeline(text).ok) << text;
    std::size_t lines = 0;
    // Counts how often a delta was written by stepping from one "dt" to the next.
    for (std::size_t at = text.find("\"dt\""); at != std::string::npos; at = text.find("\"dt\"", at + 1)) ++lines;
    // Six frames but four lines: 0.016, 0.031, 0.012 and 0.250, as two frames repeat the delta
    // before them.
    EXPECT_EQ(lines, 4u) << text;

    engine::Input replay;
    replay.SetTimeline(engine::ParseInputTimeline(text, "clock.jsonl"));
    double t = 0;
    for (double expected : deltas) {
        double d = 0;
        // For a frame whose delta was not written again, the last one read still holds, so all six
        // values come back.
        ASSERT_TRUE(replay.ReplayFrameDelta(d));
        // Compared exactly, not within a tolerance: a replay must step game time by the very same
        // amounts.
        EXPECT_EQ(d, expected);
        replay.BeginFrame(t += d);
    }
    double after = 0;
    ASSERT_TRUE(replay.ReplayFrameDelta(after));  // the last delta holds past the recording's end
    EXPECT_EQ(after, 0.250);

    engine::Input plain;  // a timeline without a clock leaves the frames to the app
    plain.SetTimeline(engine::ParseInputTimeline("{\"t\":1,\"key\":\"a\",\"down\":true}\n", "plain"));
    double none = 0;
    // False tells the caller that there is no recorded clock and it has to use its own delta.
    EXPECT_FALSE(plain.ReplayFrameDelta(none));
}
