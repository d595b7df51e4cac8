#pragma once
// Scripted input for `--input FILE`: one JSON object per line, applied when the
// game time reaches "t" (seconds). Blank lines and lines starting with "#" are
// skipped; the whole file may also be one JSON array of the same objects.
//
//   {"t":1.5, "axis":"Horizontal", "value":-1}      held until the next value
//   {"t":2,   "button":"Fire", "down":true}
//   {"t":2.5, "key":"space", "down":false}
//   {"t":2.6, "key":"backspace", "repeat":true}       the platform's auto-repeat of a held key
//   {"t":3,   "touch":0, "phase":"began", "x":100, "y":200}   began|moved|ended, pixels, y up
//   {"t":4,   "accel":[0, -1, 0]}                     in g
//   {"t":5,   "text":"pilot"}                         typed text
//   {"t":6,   "pad":"pad:leftx", "value":0.4}         a raw controller axis
//   {"t":6,   "mouse":[320, 200]}                     pointer position, pixels, y up
//   {"t":7,   "wheel":1}                              wheel notches
//   {"t":8, "f":480, "dt":0.0171}                     a recording's frame clock: the real
//                                                     delta of frame f and those after it
//
// Any event may carry "f", the frame it belongs to (counted from 0); it is then
// applied in that frame rather than by time, so events of a paused game (time
// standing still) keep their frames. A recording (`--record`) writes "f" always.
//
// A recording opens with a header naming the game and the run it was made in,
// and closes with the count and digest of its event lines:
//   {"replay":1, "game":"skylance", "run":{...}}
//   {"end":N, "digest":"<16 hex digits>"}
// Plain timelines may have neither; ParseInputTimeline skips both.
//
// A bad line (not JSON, missing or wrong members, negative time) is logged with
// its line number and skipped; the others still load. Events are sorted by time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Input.h"

namespace engine {

struct InputEvent {
    enum class Kind { Axis, Button, Key, KeyRepeat, Touch, Accel, Text, Pad, Mouse, Wheel, Clock };
    double t = 0;
    Kind kind = Kind::Axis;
    std::string name;     // axis, button, key or controller axis name; the typed text
    float value = 0;      // axis or controller axis value, wheel notches
    bool down = false;    // button, key
    int finger = 0;       // touch
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};  // touch, mouse
    Vec3 accel{0, 0, -1};
    double delta = 0;      // clock: the frame's real delta, seconds
    long long frame = -1;  // the frame it is applied in; -1: by time
    int line = 0;          // where it came from, for log lines
};

// `source` names the file in log lines.
std::vector<InputEvent> ParseInputTimeline(std::string_view text, std::string_view source);

// Feeds one event into an input through its injection API.
void ApplyInputEvent(const InputEvent& event, IInput& input);

// One event as a timeline line (no newline) that ParseInputTimeline reads back
// to the same event, times to the last bit.
std::string EncodeInputEvent(const InputEvent& event);

// The strict reading of a file given to --input. A recording must be whole:
// a known format version and game, every line an event, and a closing line
// whose count and digest match. A file without a recording header is a plain
// timeline, read leniently, but one in which nothing is an event (another
// program's file) is refused too.
struct TimelineCheck {
    bool ok = false;
    bool recording = false;  // it has a recording header
    bool closed = false;     // its closing line was there (false: the run ended without quitting)
    std::string run;         // the header's "run" object as JSON text ("{}" when none)
    std::string error;       // why it was refused
};
TimelineCheck CheckInputTimeline(std::string_view text);

// The digest the closing line of a recording carries: FNV-1a over the event lines.
class TimelineDigest {
public:
    void Add(std::string_view line);
    std::string Hex() const;

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace engine
