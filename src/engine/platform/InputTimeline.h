#pragma once
// Scripted input for `--input FILE`: one JSON object per line, applied when the
// game time reaches "t" (seconds). Blank lines and lines starting with "#" are
// skipped; the whole file may also be one JSON array of the same objects.
//
//   {"t":1.5, "axis":"Horizontal", "value":-1}      held until the next value
//   {"t":2,   "button":"Fire", "down":true}
//   {"t":2.5, "key":"space", "down":false}
//   {"t":3,   "touch":0, "phase":"began", "x":100, "y":200}   began|moved|ended, pixels, y up
//   {"t":4,   "accel":[0, -1, 0]}                     in g
//   {"t":5,   "text":"pilot"}                         typed text
//
// A bad line (not JSON, missing or wrong members, negative time) is logged with
// its line number and skipped; the others still load. Events are sorted by time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Input.h"

namespace engine {

struct InputEvent {
    enum class Kind { Axis, Button, Key, Touch, Accel, Text };
    double t = 0;
    Kind kind = Kind::Axis;
    std::string name;     // axis, button or key name; the typed text
    float value = 0;      // axis value
    bool down = false;    // button, key
    int finger = 0;       // touch
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};  // touch
    Vec3 accel{0, 0, -1};
    int line = 0;         // where it came from, for log lines
};

// `source` names the file in log lines.
std::vector<InputEvent> ParseInputTimeline(std::string_view text, std::string_view source);

// Feeds one event into an input through its injection API.
void ApplyInputEvent(const InputEvent& event, IInput& input);

}  // namespace engine
