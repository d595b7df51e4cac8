/*
 * Turns input timelines into InputEvents and back, from text holding either one JSON array or one
 * JSON object per line. Reading runs from ParseInputTimeline through Add to Decode, which fills
 * one event or gives a reason; the events are then sorted by time, and ApplyInputEvent hands each
 * to an IInput. EncodeInputEvent writes the lines that Decode reads. Parsing is lenient, logging
 * and skipping a bad entry, while CheckInputTimeline fails a recording at its first bad line. For
 * that it runs the same Decode and compares the closing line with a count and a TimelineDigest of
 * the event lines before it.
 */
#include "engine/platform/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/JsonDepth.h"

namespace engine {
namespace {
using nlohmann::json;

// `out` is written before the finite test, so its value counts only when this returns true.
bool Number(const json& obj, const char* key, double& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}

// An empty string fails just like a missing member, so an event that needs a name never gets a
// blank one.
bool Text(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty();
}

// Only true and false pass; a 0 or 1 in the JSON is refused rather than converted.
bool Flag(const json& obj, const char* key, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Empty string on success, else the reason the object is rejected.
std::string Decode(const json& obj, InputEvent& e) {
    // The order of the tests below decides the kind: an object with both "axis" and "key" is an
    // axis event, and its "key" is ignored. On failure `e` may be half filled, so callers must
    // drop it.
    if (!obj.is_object()) return "not a JSON object";
    if (!Number(obj, "t", e.t)) return "missing or non-numeric \"t\"";
    if (e.t < 0) return "negative \"t\"";
    // "f" is optional, and a negative frame afterwards means it was absent; the clock test below
    // and EncodeInputEvent both rely on that. A fractional form such as 3.0 is refused, as it is
    // not an integer in JSON.
    if (auto f = obj.find("f"); f != obj.end()) {
        if (!f->is_number_integer() || f->get<long long>() < 0) return "\"f\" must be a frame number >= 0";
        e.frame = f->get<long long>();
    }
    if (obj.contains("axis")) {
        double v = 0;
        if (!Text(obj, "axis", e.name)) return "\"axis\" must be a name";
        if (!Number(obj, "value", v)) return "axis event without a numeric \"value\"";
        e.kind = InputEvent::Kind::Axis;
        // Out of range values are pulled in rather than rejected: 1.7 becomes 1.
        e.value = float(std::clamp(v, -1.0, 1.0));
        return {};
    }
    if (obj.contains("button") || obj.contains("key")) {
        bool isButton = obj.contains("button");
        if (!Text(obj, isButton ? "button" : "key", e.name)) return "the button or key must be a name";
        // Tested before "down" because a repeat line carries none. A button does not take this
        // path, so it needs "down" even if "repeat" is present.
        if (!isButton && obj.contains("repeat")) {
            bool repeat = false;
            if (!Flag(obj, "repeat", repeat) || !repeat) return "\"repeat\" must be true";
            e.kind = InputEvent::Kind::KeyRepeat;
            e.down = true;
            return {};
        }
        if (!Flag(obj, "down", e.down)) return "missing boolean \"down\"";
        e.kind = isButton ? InputEvent::Kind::Button : InputEvent::Kind::Key;
        return {};
    }
    if (obj.contains("touch")) {
        const json& f = obj["touch"];
        // The range is tested as long long, so the cast to int below cannot overflow.
        if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() > 1000000)
            return "\"touch\" must be a finger id >= 0";
        e.finger = int(f.get<long long>());
        std::string phase;
        if (!Text(obj, "phase", phase)) return "touch event without \"phase\"";
        if (phase == "began") e.phase = TouchPhase::Began;
        else if (phase == "moved") e.phase = TouchPhase::Moved;
        else if (phase == "ended") e.phase = TouchPhase::Ended;
        else return "unknown touch phase \"" + phase + "\"";
        double x = 0, y = 0;
        if (!Number(obj, "x", x) || !Number(obj, "y", y)) return "touch event without numeric \"x\" and \"y\"";
        e.kind = InputEvent::Kind::Touch;
        e.position = Vec2(float(x), float(y));
        return {};
    }
    if (obj.contains("accel")) {
        const json& a = obj["accel"];
        // The element count is tested before the conversion below, since indexing a const JSON
        // array past its end is undefined.
        if (!a.is_array() || a.size() != 3 ||
            !std::all_of(a.begin(), a.end(), [](const json& v) { return v.is_number(); }))
            return "\"accel\" must be an array of three numbers";
        e.kind = InputEvent::Kind::Accel;
        e.accel = Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
        return {};
    }
    if (obj.contains("text")) {
        if (!Text(obj, "text", e.name)) return "\"text\" must be a non-empty text";
        e.kind = InputEvent::Kind::Text;
        return {};
    }
    if (obj.contains("dt")) {
        // A delta of 0 is refused and exactly 10 is accepted.
        if (!Number(obj, "dt", e.delta) || e.delta <= 0 || e.delta > 10)
            return "\"dt\" must be a frame delta in (0, 10] s";
        // Works only because "f" was read at the top, before the kind was chosen.
        if (e.frame < 0) return "a clock line needs its frame \"f\"";
        e.kind = InputEvent::Kind::Clock;
        return {};
    }
    if (obj.contains("pad")) {
        double v = 0;
        if (!Text(obj, "pad", e.name)) return "\"pad\" must be a controller axis name";
        if (!Number(obj, "value", v)) return "pad event without a numeric \"value\"";
        e.kind = InputEvent::Kind::Pad;
        e.value = float(std::clamp(v, -1.0, 1.0));
        return {};
    }
    if (obj.contains("mouse")) {
        const json& m = obj["mouse"];
        if (!m.is_array() || m.size() != 2 || !m[0].is_number() || !m[1].is_number())
            return "\"mouse\" must be an array of two numbers";
        e.kind = InputEvent::Kind::Mouse;
        e.position = Vec2(m[0].get<float>(), m[1].get<float>());
        return {};
    }
    if (obj.contains("wheel")) {
        double v = 0;
        if (!Number(obj, "wheel", v)) return "\"wheel\" must be a number";
        e.kind = InputEvent::Kind::Wheel;
        // Unlike axis and pad values, wheel notches are not clamped, so one event can carry
        // several.
        e.value = float(v);
        return {};
    }
    return "no \"axis\", \"button\", \"key\", \"touch\", \"accel\", \"text\", \"pad\", \"mouse\" or \"wheel\" member";
}

// For array input, `line` is the entry's position counted from 1, not a line of text.
void Reject(std::string_view source, int line, const std::string& why) {
    Log::Warning("Input timeline " + std::string(source) + ":" + std::to_string(line) + ": " + why + "; line skipped");
}

// A recording's header and closing line carry no event.
bool Framing(const json& obj) { return obj.is_object() && (obj.contains("replay") || obj.contains("end")); }

// Each call decodes into a new event, so fields left over from a rejected entry cannot reach the
// next one.
void Add(const json& obj, int line, std::string_view source, std::vector<InputEvent>& out) {
    if (Framing(obj)) return;
    InputEvent e;
    e.line = line;
    std::string why = Decode(obj, e);
    if (why.empty()) out.push_back(std::move(e));
    else Reject(source, line, why);
}
// Calls each(lineNo, line) for every line that is neither blank nor a comment
// (a trailing "\r" cut off) until it returns false.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    int lineNo = 0;
    std::size_t pos = 0;
    // `<=` lets the loop see the empty piece after a final newline, which is then skipped as
    // blank. For "a\n" (size 2), pos goes 0, 2, 3 and the loop ends.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before the skips below, so reported numbers match the line numbers of the text.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto start = line.find_first_not_of(" \t");
        // A '#' may be indented. The callback gets the line with its indentation, which matters to
        // the digest in CheckInputTimeline.
        if (start == std::string_view::npos || line[start] == '#') continue;
        if (!each(lineNo, line)) return;
    }
}
}  // namespace

std::vector<InputEvent> ParseInputTimeline(std::string_view text, std::string_view source) {
    std::vector<InputEvent> events;
    auto first = text.find_first_not_of(" \t\r\n");
    // The first visible character picks the format, so an array may span many lines while the
    // other form needs a whole object on each.
    if (first != std::string_view::npos && text[first] == '[') {
        json doc = engine::ParseOutsideJson<json>(text);
        if (doc.is_discarded() || !doc.is_array()) {
            Log::Warning("Input timeline " + std::string(source) + ": not a valid JSON array; no events");
            return events;
        }
        for (std::size_t i = 0; i < doc.size(); ++i) Add(doc[i], int(i) + 1, source, events);
    } else {
        ForEachLine(text, [&](int lineNo, std::string_view line) {
            json obj = engine::ParseOutsideJson<json>(line);
            if (obj.is_discarded()) Reject(source, lineNo, "not valid JSON");
            else Add(obj, lineNo, source, events);
            return true;
        });
    }
    // Stable, so events with equal times keep their order in the text: a key down and its up, both
    // at t = 1.0, still arrive as down, then up.
    std::stable_sort(events.begin(), events.end(), [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
    return events;
}

// Replayed events go through the same injection calls of IInput that other callers use.
void ApplyInputEvent(const InputEvent& e, IInput& input) {
    switch (e.kind) {
        case InputEvent::Kind::Axis: input.InjectAxis(e.name, e.value); break;
        case InputEvent::Kind::Button: input.InjectButton(e.name, e.down); break;
        case InputEvent::Kind::Key: input.InjectKey(e.name, e.down); break;
        case InputEvent::Kind::KeyRepeat: input.InjectKeyRepeat(e.name); break;
        case InputEvent::Kind::Touch: input.InjectTouch(e.finger, e.phase, e.position); break;
        case InputEvent::Kind::Accel: input.InjectAcceleration(e.accel); break;
        case InputEvent::Kind::Text: input.InjectText(e.name); break;
        case InputEvent::Kind::Pad: input.InjectControllerAxis(e.name, e.value); break;
        case InputEvent::Kind::Mouse: input.InjectMousePosition(e.position); break;
        case InputEvent::Kind::Wheel: input.InjectWheel(e.value); break;
        case InputEvent::Kind::Clock: break;  // read before the frame, by ReplayFrameDelta
    }
}

// The member names must match those Decode looks for, or a written line could not be read back.
// Names have to be valid UTF-8, because dump() throws on anything else.
std::string EncodeInputEvent(const InputEvent& e) {
    json j;
    j["t"] = e.t;
    // A negative frame is left out, since Decode would reject it.
    if (e.frame >= 0) j["f"] = e.frame;
    switch (e.kind) {
        case InputEvent::Kind::Axis: j["axis"] = e.name, j["value"] = e.value; break;
        case InputEvent::Kind::Button: j["button"] = e.name, j["down"] = e.down; break;
        case InputEvent::Kind::Key: j["key"] = e.name, j["down"] = e.down; break;
        case InputEvent::Kind::KeyRepeat: j["key"] = e.name, j["repeat"] = true; break;
        case InputEvent::Kind::Touch: {
            // Indexed by the numeric value of TouchPhase, so this table depends on the enum's
            // order. Values 1 and 2 both become "moved", because Decode knows just three phase
            // words.
            static const char* phases[] = {"began", "moved", "moved", "ended"};
            j["touch"] = e.finger;
            j["phase"] = phases[static_cast<int>(e.phase)];
            j["x"] = e.position.x;
            j["y"] = e.position.y;
            break;
        }
        case InputEvent::Kind::Accel: j["accel"] = {e.accel.x, e.accel.y, e.accel.z}; break;
        case InputEvent::Kind::Text: j["text"] = e.name; break;
        case InputEvent::Kind::Pad: j["pad"] = e.name, j["value"] = e.value; break;
        case InputEvent::Kind::Mouse: j["mouse"] = {e.position.x, e.position.y}; break;
        case InputEvent::Kind::Wheel: j["wheel"] = e.value; break;
        case InputEvent::Kind::Clock: j["dt"] = e.delta; break;
    }
    return j.dump();
}

void TimelineDigest::Add(std::string_view line) {
    // The unsigned type matters: a byte of 0x80 or more held in a signed char would be
    // sign-extended and change the upper bits of h_ too. Multiplying after each byte makes the
    // result depend on byte order.
    for (unsigned char c : line) {
        h_ ^= c;
        h_ *= 1099511628211ull;
    }
    // Mixing in a line end keeps the split significant: "ab", "c" and "a", "bc" feed different
    // bytes.
    h_ ^= '\n';
    h_ *= 1099511628211ull;
}

std::string TimelineDigest::Hex() const {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Takes four bits at a time from the top: i = 0 shifts by 60, i = 15 by 0. Leading zeros stay,
    // so the text is 16 digits long whatever the value.
    for (int i = 0; i < 16; ++i) out[std::size_t(i)] = digits[(h_ >> (60 - 4 * i)) & 0xfu];
    return out;
}

TimelineCheck CheckInputTimeline(std::string_view text) {
    TimelineCheck c;
    // Set first, so `run` holds the text of an object even when there is no header or the header
    // has no "run".
    c.run = "{}";
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        c.ok = true;  // blank: nothing to replay, nothing wrong
        return c;
    }
    if (text[first] == '[') {
        json doc = engine::ParseOutsideJson<json>(text);
        // The comma sets the error and then returns `c`, whose `ok` is set to true only on the
        // success paths.
        if (doc.is_discarded() || !doc.is_array()) return c.error = "not a JSON array of input events", c;
        InputEvent e;
        // One readable entry is enough, since parsing skips the bad ones; an empty array passes as
        // well.
        bool any = doc.empty() ||
                   std::any_of(doc.begin(), doc.end(), [&](const json& o) { return Decode(o, e).empty(); });
        if (!any) return c.error = "no entry is an input event: not an input timeline", c;
        c.ok = true;
        return c;
    }
    TimelineDigest digest;
    long long events = 0;
    bool content = false;
    // Each line either passes or fills c.error and stops the reading.
    ForEachLine(text, [&](int lineNo, std::string_view line) {
        const std::string at = "line " + std::to_string(lineNo) + ": ";
        json obj = engine::ParseOutsideJson<json>(line);
        // Only the first line with content can be a header and switch on the strict rules.
        // Otherwise that same line falls through and is judged as an ordinary one.
        if (!content) {
            content = true;
            if (obj.is_object() && obj.contains("replay")) {
                c.recording = true;
                const json& v = obj["replay"];
                // Throughout this callback the comma stores the error and yields false, which
                // stops ForEachLine.
                if (!v.is_number_integer() || v.get<long long>() != 1)
                    return c.error = "a recording in format " + v.dump() + ", which this game does not read", false;
                if (!obj.contains("game") || obj["game"] != "skylance")
                    return c.error = "a recording of another program", false;
                if (obj.contains("run")) {
                    if (!obj["run"].is_object()) return c.error = "the recording's \"run\" is not an object", false;
                    c.run = obj["run"].dump();
                }
                return true;
            }
        }
        // Without a header bad lines are tolerated, and the count only serves to show below that
        // at least one line was recognised.
        if (!c.recording) {
            InputEvent e;
            if (!obj.is_discarded() && (Framing(obj) || Decode(obj, e).empty())) ++events;
            return true;
        }
        // Blank and '#' lines never get here, so they may still follow the closing line.
        if (c.closed) return c.error = at + "text after the closing line: the recording is damaged", false;
        if (obj.is_discarded()) return c.error = at + "not valid JSON: the recording is damaged", false;
        if (obj.is_object() && obj.contains("end")) {
            const json& n = obj["end"];
            // A missing digest becomes a null value, which then fails the string test.
            const json& d = obj.contains("digest") ? obj["digest"] : json();
            // After three event lines, "end" must be 3 and "digest" must equal Hex() over exactly
            // those three.
            if (!n.is_number_integer() || n.get<long long>() != events || !d.is_string() || d != digest.Hex())
                return c.error = at + "the closing line does not match the " + std::to_string(events) +
                                 " events before it: the recording is damaged",
                       false;
            c.closed = true;
            return true;
        }
        InputEvent e;
        if (std::string why = Decode(obj, e); !why.empty())
            return c.error = at + why + ": the recording is damaged", false;
        // Takes the text as it stands, not a re-encoded event, so a changed space alters the
        // digest. Header, comments and a trailing "\r" are not part of it.
        digest.Add(line);
        ++events;
        return true;
    });
    if (!c.error.empty()) return c;
    // A recording may hold no events, and it also passes without its closing line; `closed` then
    // stays unset, which lets the caller tell that the run was cut short.
    if (!c.recording && events == 0) return c.error = "no line is an input event: not an input timeline", c;
    c.ok = true;
    return c;
}

}  // namespace engine
