/*
 * Turns injected input events into a snapshot per frame, which the getters read. The inject calls
 * change raw state and pending queues; BeginFrame applies the timeline events that are due, then
 * rolls keys, buttons, axes and touches and moves the pending values into view. A key change is
 * passed on to the buttons bound to it, and keys and buttons each count their own presses and
 * releases. While a recording is open, injected events are also written out, stamped with the
 * frame and time in which they take effect. A replay asks for its recorded frame delta before
 * BeginFrame, since that lookup is for the frame about to begin.
 */
#include "engine/platform/InputState.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"

namespace engine {
namespace {
// Lands exactly on the target when it is within one step, so it cannot overshoot: with a step of
// 0.25, 0 goes to 0.25 towards 1, and 0.9 goes to 1.
float MoveTowards(float from, float to, float maxStep) {
    if (std::fabs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}
}  // namespace

namespace {
// Taps queued beyond this are dropped: a stuck or flooding device must not
// replay presses for seconds after it stops.
constexpr int kMaxQueuedEdges = 8;
}  // namespace

// Counts changes, not calls: a second "down" without an "up" between them adds nothing. `raw`
// follows the device even when the count is at its cap.
void Input::Edge::Set(bool down) {
    if (down && !raw) downs = std::min(downs + 1, kMaxQueuedEdges);
    if (!down && raw) ups = std::min(ups + 1, kMaxQueuedEdges);
    raw = down;
}

// Takes one press and one release off the queue per frame. Two full taps between frames leave
// downs and ups at 2, so two frames in a row report pressed and released, both with held false,
// because held comes from the latest raw state.
void Input::Edge::Roll() {
    held = raw;
    pressed = downs > 0;
    released = ups > 0;
    if (pressed) --downs;
    if (released) --ups;
    // Repeats are used up all at once, unlike presses: a press with two repeats gives 3 strokes in
    // this frame.
    strokes = (pressed ? 1 : 0) + repeats;
    repeats = 0;
}

Input::Input() {
    // Controller buttons are ordinary key names with a "pad:" prefix, so one key map and one
    // binding list serve both devices.
    const std::vector<std::pair<const char*, std::vector<const char*>>> buttons = {
        {"Pause", {"escape", "ac back", "pad:back", "pad:start"}},
        {"Submit", {"return", "keypad enter", "space", "pad:a"}},
        {"Tab", {"tab", "pad:y"}},
        {"Fire", {"left ctrl", "right ctrl", "j", "pad:rightshoulder"}},
        {"Missile", {"k", "pad:x"}},
        {"Salvo", {"l", "pad:b"}},
        {"Flare", {"f", "pad:leftshoulder"}},
        {"Support", {"g", "pad:leftstick"}},
        {"Accelerate", {"left shift", "e", "pad:righttrigger"}},
        {"Brake", {"q", "z", "pad:lefttrigger"}},
    };
    for (const auto& [button, keys] : buttons) {
        for (const char* key : keys) BindKey(button, key);
    }
    AxisSetup h;
    h.positiveKeys = {"right", "d", "pad:dpright"};
    h.negativeKeys = {"left", "a", "pad:dpleft"};
    DefineAxis("Horizontal", h);
    AxisSetup v;
    v.positiveKeys = {"up", "w", "pad:dpup"};
    v.negativeKeys = {"down", "s", "pad:dpdown"};
    DefineAxis("Vertical", v);
    // Without keys the digital part stays at 0, so the stick or an injected value drives this axis
    // unless SetAxisKeys adds keys.
    AxisSetup jh;
    jh.controllerAxis = "pad:leftx";
    DefineAxis("JHorizontal", jh);
    AxisSetup jv;
    jv.controllerAxis = "pad:lefty";
    jv.controllerSign = -1;  // SDL's stick y grows downwards; ours up
    DefineAxis("JVertical", jv);
}

std::string Input::Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which bytes of non-ASCII UTF-8 text are where char
    // is signed; hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Makes the button when the name is new. A key already bound is not added twice.
void Input::BindKey(std::string_view button, std::string_view key) {
    auto& b = buttons_[std::string(button)];
    std::string k = Lower(key);
    if (std::find(b.keys.begin(), b.keys.end(), k) == b.keys.end()) b.keys.push_back(k);
}

void Input::ClearBindings(std::string_view button) {
    auto it = buttons_.find(button);
    if (it == buttons_.end()) return;
    it->second.keys.clear();
    // Without the refresh, a button held by one of the removed keys would stay down with nothing
    // left to release it. An injected press still holds it.
    RefreshButton(it->second);
}

std::vector<std::string> Input::BoundKeys(std::string_view button) const {
    auto it = buttons_.find(button);
    return it == buttons_.end() ? std::vector<std::string>{} : it->second.keys;
}

// Replaces the key lists alone; the axis keeps its controller axis, speeds and current value. The
// lists are lowered because KeyRaw looks keys up by their stored lower-case name.
void Input::SetAxisKeys(std::string_view axis, std::vector<std::string> positive, std::vector<std::string> negative) {
    AxisSetup& s = axes_[std::string(axis)].setup;
    for (auto& k : positive) k = Lower(k);
    for (auto& k : negative) k = Lower(k);
    s.positiveKeys = std::move(positive);
    s.negativeKeys = std::move(negative);
}

// Replaces the whole setup of the axis, unlike SetAxisKeys, but leaves its current value.
void Input::DefineAxis(std::string_view name, AxisSetup setup) {
    for (auto* keys : {&setup.positiveKeys, &setup.negativeKeys}) {
        for (auto& k : *keys) k = Lower(k);
    }
    setup.controllerAxis = Lower(setup.controllerAxis);
    axes_[std::string(name)].setup = std::move(setup);
}

// Creates the key on first use, while KeyRaw only looks and treats an unknown key as up.
Input::Edge& Input::KeyEdge(const std::string& key) { return keys_[key]; }

bool Input::KeyRaw(const std::string& key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.raw;
}

// The button is down while an injection or at least one bound key holds it. With "k" and "pad:x"
// both held for "Missile", there is one press, and letting go of one of them is no release.
void Input::RefreshButton(Button& b) {
    bool down = b.injected ||
                std::any_of(b.keys.begin(), b.keys.end(), [&](const std::string& k) { return KeyRaw(k); });
    b.edge.Set(down);
}

Input::~Input() { StopRecording(); }

// Finishes a recording already running before it opens the new one. `runJson` goes into the header
// line as it stands, so it has to be valid JSON.
bool Input::StartRecording(const std::string& path, const std::string& runJson) {
    StopRecording();
    record_ = std::fopen(path.c_str(), "wb");
    if (!record_) {
        Log::Error("Recording " + path + " cannot be written; the run is not recorded");
        return false;
    }
    recordPath_ = path;
    recordDigest_ = TimelineDigest();
    recorded_ = 0;
    // No positive delta equals -1, so the first frame with a known delta writes its clock line.
    recordedDelta_ = -1;
    pendingRecord_.clear();
    const std::string header = "{\"replay\":1,\"game\":\"skylance\",\"run\":" + runJson + "}\n";
    std::fputs(header.c_str(), record_);
    std::fflush(record_);
    Log::Info("Recording the run's input to " + path);
    return true;
}

void Input::StopRecording() {
    if (!record_) return;
    // Events noted since the last BeginFrame have no frame to join any more, so they get the last
    // game time, or 0 when no frame ever began.
    for (auto& e : pendingRecord_) WriteRecorded(std::move(e), lastGameTime_ < 0 ? 0 : lastGameTime_);
    pendingRecord_.clear();
    const std::string end = "{\"end\":" + std::to_string(recorded_) + ",\"digest\":\"" + recordDigest_.Hex() + "\"}\n";
    std::fputs(end.c_str(), record_);
    // fclose writes out what is still buffered, so its result also tells whether the end of the
    // recording was written.
    if (std::fclose(record_) != 0) Log::Error("Recording " + recordPath_ + " could not be completed");
    else Log::Info("Recording " + recordPath_ + ": " + std::to_string(recorded_) + " events");
    record_ = nullptr;
}

void Input::WriteRecorded(InputEvent e, double t) {
    e.t = t;
    // Kept at 0 or above because BeginFrame takes a negative frame to mean "none" and goes by time
    // instead.
    e.frame = std::max(frame_, 0LL);
    const std::string line = EncodeInputEvent(e);
    recordDigest_.Add(line);
    ++recorded_;
    std::fputs(line.c_str(), record_);
    std::fputc('\n', record_);
}

void Input::Note(InputEvent e) {
    if (!record_) return;
    // Inside BeginFrame the event is part of this frame; between frames, of the next one.
    if (applying_) WriteRecorded(std::move(e), frameTime_);
    else pendingRecord_.push_back(std::move(e));
}

// Returns before building the event, so nothing is copied when no recording runs. Callers pass 0
// or false for the field their kind does not use.
void Input::NoteNamed(InputEvent::Kind kind, std::string_view name, float value, bool down) {
    if (!record_) return;
    InputEvent e;
    e.kind = kind;
    e.name = std::string(name);
    e.value = value;
    e.down = down;
    Note(std::move(e));
}

// The last position before a frame is the one the frame shows, though a recording keeps each of
// them.
void Input::InjectMousePosition(Vec2 position) {
    pendingMouse_ = position;
    if (!record_) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.position = position;
    Note(std::move(e));
}

void Input::InjectAcceleration(Vec3 g) {
    pendingAccel_ = g;
    if (!record_) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Accel;
    e.accel = g;
    Note(std::move(e));
}

void Input::AddEdit(TextEdit e) {
    // A flood (a stuck key, pasted megabytes) is cut rather than kept for later frames.
    if (pendingEdits_.size() < 256) pendingEdits_.push_back(std::move(e));
}

// The text goes to two places: one joined string for the frame, and the edit list, which keeps its
// order relative to key strokes.
void Input::InjectText(std::string_view utf8) {
    if (utf8.empty()) return;
    pendingTyped_ += utf8;
    AddEdit({std::string(utf8), ""});
    NoteNamed(InputEvent::Kind::Text, utf8, 0, false);
}

void Input::InjectWheel(float notches) {
    // Adds up until the next frame: three events of one notch read as 3.
    pendingWheel_ += notches;
    NoteNamed(InputEvent::Kind::Wheel, "", notches, false);
}

void Input::InjectKey(std::string_view name, bool down) {
    NoteNamed(InputEvent::Kind::Key, name, 0, down);
    std::string key = Lower(name);
    Edge& edge = KeyEdge(key);
    // Both tests need the state from before this event, so they come before edge.Set, which
    // overwrites raw. The first key to go down keeps its place until BeginFrame takes it.
    if (down && !edge.raw && pendingFirstDown_.empty()) pendingFirstDown_ = key;
    if (down && !edge.raw) AddEdit({"", key});
    edge.Set(down);
    // Runs after edge.Set, because RefreshButton reads the key's new raw state.
    for (auto& [bname, b] : buttons_) {
        if (std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end()) RefreshButton(b);
    }
}

void Input::InjectKeyRepeat(std::string_view name) {
    std::string key = Lower(name);
    // Looks the key up without creating it, and returns before recording, so an ignored repeat
    // leaves no trace in the recording.
    auto it = keys_.find(key);
    if (it == keys_.end() || !it->second.raw) return;
    NoteNamed(InputEvent::Kind::KeyRepeat, key, 0, true);
    it->second.repeats = std::min(it->second.repeats + 1, kMaxQueuedEdges);
    AddEdit({"", key});
}

// Releasing lifts the injected press alone; a bound key that is still held keeps the button down.
void Input::InjectButton(std::string_view name, bool down) {
    NoteNamed(InputEvent::Kind::Button, name, 0, down);
    auto& b = buttons_[std::string(name)];
    b.injected = down;
    RefreshButton(b);
}

void Input::InjectAxis(std::string_view name, float value) {
    NoteNamed(InputEvent::Kind::Axis, name, value, false);
    // The recording above gets the value as passed; the limit to [-1, 1] applies to what is
    // stored.
    axes_[std::string(name)].injected = std::clamp(value, -1.f, 1.f);
}

void Input::InjectControllerAxis(std::string_view name, float value) {
    NoteNamed(InputEvent::Kind::Pad, name, value, false);
    controllerAxes_[Lower(name)] = std::clamp(value, -1.f, 1.f);
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
    // Stationary is worked out by RollTouches from the lack of movement, so it is not accepted as
    // an event.
    if (phase == TouchPhase::Stationary) return;
    if (record_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Touch;
        e.finger = fingerId;
        e.phase = phase;
        e.position = position;
        Note(std::move(e));
    }
    pendingTouches_.push_back({fingerId, phase, position});
}

// The current timeline is replaced only after the file was read; a failure leaves it in place.
bool Input::LoadTimeline(const std::string& path) {
    std::string text;
    if (!fileops::ReadAll(path, text)) {
        Log::Error("Input timeline " + path + " cannot be read; no scripted input");
        return false;
    }
    SetTimeline(ParseInputTimeline(text, path));
    Log::Info("Input timeline " + path + ": " + std::to_string(timeline_.size()) + " events");
    return true;
}

void Input::SetTimeline(std::vector<InputEvent> events) {
    // Stable, so events with equal times keep their order in the file; a press and its release at
    // the same time must not change places.
    std::stable_sort(events.begin(), events.end(), [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
    clock_.clear();
    for (const auto& e : events)
        if (e.kind == InputEvent::Kind::Clock) clock_.push_back(e);
    // Clock lines go into a list of their own, ordered by frame, because ReplayFrameDelta reads
    // them before a frame begins, while the other events are applied inside BeginFrame.
    std::stable_sort(clock_.begin(), clock_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    nextClock_ = 0;
    replayDelta_ = 0;
    std::erase_if(events, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Clock; });
    timeline_ = std::move(events);
    nextEvent_ = 0;
}

// With clock lines of 0.016 at frame 1 and 0.033 at frame 100, frames 1 to 99 get 0.016: when
// frame_ is 98 the line for 100 is still ahead, and when it is 99 that line is taken.
bool Input::ReplayFrameDelta(double& unscaledDelta) {
    if (clock_.empty()) return false;
    // The frame about to begin; a clock line holds until the next one.
    while (nextClock_ < clock_.size() && clock_[nextClock_].frame <= frame_ + 1)
        replayDelta_ = clock_[nextClock_++].delta;
    // True before the first clock line is reached; the caller's delta is then left untouched.
    if (replayDelta_ <= 0) return false;
    unscaledDelta = replayDelta_;
    return true;
}

void Input::BeginFrame(double gameTime) {
    // The first frame has no predecessor and gets 0. Game time running backwards also gives 0, and
    // a jump of 3 seconds moves the axes by just 0.25 seconds.
    float dt = lastGameTime_ < 0 ? 0.f : float(std::clamp(gameTime - lastGameTime_, 0.0, 0.25));
    lastGameTime_ = gameTime;
    ++frame_;
    frameTime_ = gameTime;
    if (record_) {
        // Written only when the delta changes, which matches ReplayFrameDelta holding a line until
        // the next one. It comes before the frame's events.
        if (frameDelta_ > 0 && frameDelta_ != recordedDelta_) {
            InputEvent clock;
            clock.kind = InputEvent::Kind::Clock;
            clock.delta = frameDelta_;
            WriteRecorded(clock, gameTime);
            recordedDelta_ = frameDelta_;
        }
        // These arrived between frames and become visible now, so they are stamped with the frame
        // number already advanced above.
        for (auto& e : pendingRecord_) WriteRecorded(std::move(e), gameTime);
        pendingRecord_.clear();
    }
    // A little slack: game time summed from steps lands a hair below round numbers.
    auto due = [&](const InputEvent& e) { return e.frame >= 0 ? e.frame <= frame_ : e.t <= gameTime + 1e-7; };
    // Timeline events are applied before the rolls below, so they count for this frame. The loop
    // stops at the first event that is not yet due, so those behind it wait too.
    applying_ = true;
    while (nextEvent_ < timeline_.size() && due(timeline_[nextEvent_])) ApplyInputEvent(timeline_[nextEvent_++], *this);
    applying_ = false;
    // Flushed each frame, so that a crash of the process loses little of the recording.
    if (record_) std::fflush(record_);
    for (auto& [name, edge] : keys_) edge.Roll();
    for (auto& [name, b] : buttons_) b.edge.Roll();
    for (auto& [name, a] : axes_) RollAxis(a, dt);
    RollTouches();
    mouse_ = pendingMouse_;
    accel_ = pendingAccel_;
    typed_ = std::move(pendingTyped_);
    // A moved-from string is valid but its content is unspecified, so the pending members are
    // cleared explicitly.
    pendingTyped_.clear();
    edits_ = std::move(pendingEdits_);
    pendingEdits_.clear();
    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    firstDown_ = std::move(pendingFirstDown_);
    pendingFirstDown_.clear();
}

void Input::RollAxis(Axis& a, float dt) {
    const AxisSetup& s = a.setup;
    auto anyHeld = [&](const std::vector<std::string>& keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return KeyRaw(k); });
    };
    // Opposite keys held together cancel to 0, and the axis then glides back at the gravity rate.
    float target = (anyHeld(s.positiveKeys) ? 1.f : 0.f) - (anyHeld(s.negativeKeys) ? 1.f : 0.f);
    if (target != 0) {
        // With snap, a reversal starts from 0: at 0.6 with target -1 the product is negative, so
        // the value drops to 0 before it moves the other way.
        if (s.snap && a.digital * target < 0) a.digital = 0;
        a.digital = MoveTowards(a.digital, target, s.sensitivity * dt);
    } else {
        a.digital = MoveTowards(a.digital, 0, s.gravity * dt);
    }
    float analog = 0;
    if (!s.controllerAxis.empty()) {
        auto it = controllerAxes_.find(s.controllerAxis);
        float raw = it == controllerAxes_.end() ? 0.f : it->second * s.controllerSign;
        float mag = std::fabs(raw);
        // Rescaled so that the value grows from 0 at the edge of the dead zone and does not jump:
        // with a dead zone of 0.2, a raw 0.6 gives 0.4 / 0.8 = 0.5 and a raw 1 still gives 1.
        if (mag > s.deadZone) analog = std::copysign((mag - s.deadZone) / (1 - s.deadZone), raw);
    }
    a.value = a.digital;
    // The largest magnitude wins and keeps its sign: digital 0.5 against stick -0.8 gives -0.8. On
    // a tie the earlier source stays, in the order keys, stick, injection.
    for (float v : {analog, a.injected.value_or(0.f)}) {
        if (std::fabs(v) > std::fabs(a.value)) a.value = v;
    }
}

void Input::RollTouches() {
    // Touches that ended were visible for one frame; removing them first lets the same finger
    // begin again in this one.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    // Positions at the last frame, matched to touches_ by index. New touches are appended and none
    // is erased further down, so the indices stay in step.
    std::vector<Vec2> start;
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        start.push_back(t.position);
    }
    auto find = [&](int finger) {
        return std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
    };
    // A finger gets at most one of "began" and "ended" per frame; a tap that
    // starts and ends between two frames is seen as began, then ended next frame.
    std::set<int> deferredFingers;
    std::vector<PendingTouch> deferred;
    for (const auto& e : pendingTouches_) {
        // Once one event of a finger is put off, its later ones are too, or they would overtake
        // it.
        if (deferredFingers.count(e.finger)) {
            deferred.push_back(e);
            continue;
        }
        auto it = find(e.finger);
        bool exists = it != touches_.end();
        // The loop above set the surviving touches to Stationary, so Began or Ended here means an
        // event of this same frame has already set it.
        bool conflict = exists && ((e.phase == TouchPhase::Began && it->phase == TouchPhase::Ended) ||
                                   (e.phase == TouchPhase::Moved && it->phase == TouchPhase::Ended) ||
                                   (e.phase == TouchPhase::Ended && it->phase == TouchPhase::Began));
        if (conflict) {
            deferredFingers.insert(e.finger);
            deferred.push_back(e);
            continue;
        }
        if (!exists) {
            if (e.phase == TouchPhase::Began) touches_.push_back({e.finger, e.position, {0, 0}, TouchPhase::Began});
            continue;  // a move or end of an unknown finger is dropped
        }
        // Several moves in one frame leave the last position; the delta is taken once at the end,
        // so x going 10, 12, 17 gives 7.
        it->position = e.position;
        if (e.phase == TouchPhase::Ended) it->phase = TouchPhase::Ended;
    }
    pendingTouches_ = std::move(deferred);
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        if (i >= start.size()) continue;  // began this frame: no movement yet
        t.deltaPosition = t.position - start[i];
        // A finger that moved and came back to its start stays Stationary. An ended touch keeps
        // its phase but still gets its last movement.
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vec2(0, 0)) t.phase = TouchPhase::Moved;
    }
}

float Input::GetAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second.value;
}

// Reads the button's own edge and not its keys, so the result covers injected presses as well as
// bound keys.
bool Input::GetButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.edge.held;
}
bool Input::GetButtonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.edge.pressed;
}
bool Input::GetButtonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.edge.released;
}

// Names are lowered to match how InjectKey stores them. The key getters read what Roll set, so an
// injected key shows from the next BeginFrame on.
bool Input::GetKey(std::string_view name) const {
    auto it = keys_.find(Lower(name));
    return it != keys_.end() && it->second.held;
}
bool Input::GetKeyDown(std::string_view name) const {
    auto it = keys_.find(Lower(name));
    return it != keys_.end() && it->second.pressed;
}
bool Input::GetKeyUp(std::string_view name) const {
    auto it = keys_.find(Lower(name));
    return it != keys_.end() && it->second.released;
}
// Can exceed 1 in a frame, since repeats count as well as the press; a key never seen gives 0.
int Input::GetKeyStrokes(std::string_view name) const {
    auto it = keys_.find(Lower(name));
    return it == keys_.end() ? 0 : it->second.strokes;
}

}  // namespace engine
