#pragma once
// The input state of both modes. Windowed, SdlWindow feeds it from SDL events;
// headless, only the injection calls and the timeline do.
#include <cstdio>
#include <map>
#include <optional>

#include "engine/platform/Input.h"
#include "engine/platform/InputTimeline.h"

namespace engine {

class Input final : public IInput {
public:
    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    void BeginFrame(double gameTime) override;

    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    bool GetButtonDown(std::string_view name) const override;
    bool GetButtonUp(std::string_view name) const override;
    bool GetKey(std::string_view name) const override;
    bool GetKeyDown(std::string_view name) const override;
    bool GetKeyUp(std::string_view name) const override;
    int GetKeyStrokes(std::string_view name) const override;
    const std::vector<Touch>& Touches() const override { return touches_; }
    Vec2 MousePosition() const override { return mouse_; }
    Vec3 Acceleration() const override { return accel_; }
    const std::string& TypedText() const override { return typed_; }
    const std::vector<TextEdit>& TextEdits() const override { return edits_; }
    float WheelDelta() const override { return wheel_; }
    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    bool IsCursorVisible() const override { return cursorVisible_; }

    void InjectAxis(std::string_view name, float value) override;
    void InjectButton(std::string_view name, bool down) override;
    void InjectKey(std::string_view name, bool down) override;
    void InjectKeyRepeat(std::string_view name) override;
    void InjectTouch(int fingerId, TouchPhase phase, Vec2 position) override;
    void InjectMousePosition(Vec2 position) override;
    void InjectAcceleration(Vec3 g) override;
    void InjectText(std::string_view utf8) override;
    void InjectWheel(float notches) override;
    void InjectControllerAxis(std::string_view name, float value) override;
    bool LoadTimeline(const std::string& path) override;
    void NoteFrameDelta(double unscaledDelta) override { frameDelta_ = unscaledDelta; }
    bool ReplayFrameDelta(double& unscaledDelta) override;

    // Replaces the timeline (tests); events are applied in order of time.
    void SetTimeline(std::vector<InputEvent> events);
    std::size_t PendingTimelineEvents() const { return timeline_.size() - nextEvent_; }

    // From now on every event that reaches this input (the window's and the
    // timeline's) is written to `path` as a recording, stamped with the frame
    // and game time it became visible in; `runJson` (an object) goes into the
    // header. Lines are flushed every frame, so a run that dies still leaves
    // what it did. False (logged) when the file cannot be made.
    bool StartRecording(const std::string& path, const std::string& runJson);
    // Writes the closing line; also done by the destructor.
    void StopRecording();

    const std::string& FirstKeyDown() const override { return firstDown_; }

    // Bindings: a key (by name) that drives a button; a key pair or controller
    // axis that drives an axis. Defaults are set by the constructor.
    void BindKey(std::string_view button, std::string_view key) override;
    void ClearBindings(std::string_view button) override;
    std::vector<std::string> BoundKeys(std::string_view button) const override;
    void SetAxisKeys(std::string_view axis, std::vector<std::string> positive,
                     std::vector<std::string> negative) override;
    struct AxisSetup {
        std::vector<std::string> positiveKeys, negativeKeys;
        std::string controllerAxis;  // "" = none
        float controllerSign = 1;
        float deadZone = 0.19f;      // controller
        float sensitivity = 3;       // units per second toward a held key
        float gravity = 3;           // units per second back to 0
        bool snap = true;            // jump to 0 when the opposite key is pressed
    };
    void DefineAxis(std::string_view name, AxisSetup setup);

private:
    // Edge-counting state: a press and a release between two frames both show.
    // Edges beyond one of each wait for the following frames (a few at most), so
    // two taps inside one frame are two presses rather than one.
    struct Edge {
        bool raw = false;
        int downs = 0, ups = 0, repeats = 0;
        bool held = false, pressed = false, released = false;
        int strokes = 0;
        void Set(bool down);
        void Roll();
    };
    struct Button {
        Edge edge;
        bool injected = false;
        std::vector<std::string> keys;
    };
    struct Axis {
        AxisSetup setup;
        float digital = 0;
        std::optional<float> injected;
        float value = 0;
    };
    struct PendingTouch {
        int finger;
        TouchPhase phase;
        Vec2 position;
    };

    static std::string Lower(std::string_view s);
    void Note(InputEvent e);
    void NoteNamed(InputEvent::Kind kind, std::string_view name, float value, bool down);
    void WriteRecorded(InputEvent e, double t);
    Edge& KeyEdge(const std::string& key);
    bool KeyRaw(const std::string& key) const;
    void RefreshButton(Button& b);
    void RollAxis(Axis& a, float dt);
    void RollTouches();

    std::map<std::string, Edge, std::less<>> keys_;
    std::map<std::string, Button, std::less<>> buttons_;
    std::map<std::string, Axis, std::less<>> axes_;
    std::map<std::string, float, std::less<>> controllerAxes_;
    std::vector<Touch> touches_;
    std::vector<PendingTouch> pendingTouches_;
    std::vector<InputEvent> timeline_;
    std::size_t nextEvent_ = 0;
    Vec2 mouse_{0, 0}, pendingMouse_{0, 0};
    Vec3 accel_{0, 0, -1}, pendingAccel_{0, 0, -1};
    std::string typed_, pendingTyped_;
    std::vector<TextEdit> edits_, pendingEdits_;
    void AddEdit(TextEdit e);
    float wheel_ = 0, pendingWheel_ = 0;
    std::string firstDown_, pendingFirstDown_;
    double lastGameTime_ = -1;
    bool cursorVisible_ = true;
    long long frame_ = -1;   // BeginFrame calls so far, less one
    double frameTime_ = 0;   // the game time of the current frame
    bool applying_ = false;  // inside BeginFrame, applying the timeline
    std::FILE* record_ = nullptr;
    std::string recordPath_;
    std::vector<InputEvent> pendingRecord_;  // reached the input since the last frame began
    TimelineDigest recordDigest_;
    long long recorded_ = 0;
    double frameDelta_ = -1, recordedDelta_ = -1;  // told by the app; last written
    std::vector<InputEvent> clock_;                // the timeline's clock lines, by frame
    std::size_t nextClock_ = 0;
    double replayDelta_ = 0;
};

}  // namespace engine
