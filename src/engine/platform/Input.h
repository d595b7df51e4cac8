#pragma once
// Keyboard, touches (the mouse is one finger), accelerometer and controllers,
// read once per frame; an injection API feeds tests and scripted runs.
//
// Everything read here is the state of the current frame: events that arrive
// (from the window or the injection calls) become visible at the next
// BeginFrame. A press and a release inside one frame give "down" and "up" in
// that frame, with "held" false; a second tap inside the same frame is kept for
// the next one, so fast taps are each seen once.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;       // 0 is the mouse on desktop
    Vec2 position{0, 0};    // pixels, origin bottom-left, y up
    Vec2 deltaPosition{0, 0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class IInput {
public:
    virtual ~IInput() = default;
    // Called once at the start of every frame, after events were pumped:
    // rolls "pressed this frame" / "began this frame" states over, and applies
    // the timeline events due at `gameTime`.
    virtual void BeginFrame(double gameTime) = 0;

    // Named axes in [-1, 1]: "Horizontal", "Vertical" (arrows/WASD, controller
    // d-pad; they glide with gravity/sensitivity), "JHorizontal", "JVertical"
    // (controller left stick, raw). Unknown names read 0.
    virtual float GetAxis(std::string_view name) const = 0;
    // Named buttons: "Pause" (Escape, back), "Submit" (Enter, Space), "Tab", "Fire",
    // "Missile", "Salvo", "Flare", "Support", "Accelerate", "Brake".
    virtual bool GetButton(std::string_view name) const = 0;
    virtual bool GetButtonDown(std::string_view name) const = 0;
    virtual bool GetButtonUp(std::string_view name) const = 0;
    // Keys by their SDL key name, lower case: "a", "space", "escape", "left shift",
    // "return"; controller buttons as "pad:a", "pad:start", "pad:righttrigger".
    virtual bool GetKey(std::string_view name) const = 0;
    virtual bool GetKeyDown(std::string_view name) const = 0;
    virtual bool GetKeyUp(std::string_view name) const = 0;
    // How often a key struck during the last frame: its press plus the platform's
    // auto-repeats while it is held (text editing: Backspace held keeps deleting).
    // Repeats never make GetKeyDown or a button's press.
    virtual int GetKeyStrokes(std::string_view name) const = 0;

    virtual const std::vector<Touch>& Touches() const = 0;
    int TouchCount() const { return int(Touches().size()); }
    // Out of range gives a touch with finger id -1 rather than a crash.
    const Touch& GetTouch(int index) const {
        static const Touch none{-1, {0, 0}, {0, 0}, TouchPhase::Ended};
        return index >= 0 && index < TouchCount() ? Touches()[std::size_t(index)] : none;
    }
    // Pixels, origin bottom-left.
    virtual Vec2 MousePosition() const = 0;
    // In units of g; a device lying flat, screen up, reads (0, 0, -1).
    virtual Vec3 Acceleration() const = 0;
    // UTF-8 text typed during the last frame (for text fields; Backspace and
    // Return come as keys).
    virtual const std::string& TypedText() const = 0;
    // What was typed during the last frame in the order it came: chunks of text
    // and the strokes of keys (presses and auto-repeats), so a text field
    // applies a Backspace and the letter typed after it in that order.
    struct TextEdit {
        std::string text;  // typed text, or "" for a key stroke
        std::string key;   // the struck key's name, or "" for text
    };
    virtual const std::vector<TextEdit>& TextEdits() const = 0;
    // Mouse-wheel notches turned during the last frame (away from the user positive).
    virtual float WheelDelta() const { return 0.f; }

    // The first key (by name) that went down during the last frame, "" when none:
    // the settings read it to rebind a key.
    virtual const std::string& FirstKeyDown() const = 0;

    // Bindings: the keys (by name) that drive a button, and the key lists of a
    // key-driven axis (its controller axis stays). Unknown names are made.
    virtual void BindKey(std::string_view button, std::string_view key) = 0;
    virtual void ClearBindings(std::string_view button) = 0;
    virtual std::vector<std::string> BoundKeys(std::string_view button) const = 0;
    virtual void SetAxisKeys(std::string_view axis, std::vector<std::string> positive,
                             std::vector<std::string> negative) = 0;

    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool IsCursorVisible() const = 0;

    // --- injection (tests, scripted runs; the window feeds the same calls)
    // An injected axis value holds until changed; it wins over the devices when larger.
    virtual void InjectAxis(std::string_view name, float value) = 0;
    virtual void InjectButton(std::string_view name, bool down) = 0;
    virtual void InjectKey(std::string_view name, bool down) = 0;
    // The platform's auto-repeat of a held key; ignored for a key not held.
    virtual void InjectKeyRepeat(std::string_view name) = 0;
    // phase Began, Moved or Ended; position in pixels, origin bottom-left.
    virtual void InjectTouch(int fingerId, TouchPhase phase, Vec2 position) = 0;
    virtual void InjectMousePosition(Vec2 position) = 0;
    virtual void InjectAcceleration(Vec3 g) = 0;
    virtual void InjectText(std::string_view utf8) = 0;
    virtual void InjectWheel(float /*notches*/) {}
    // A raw controller axis in [-1, 1] ("pad:leftx", "pad:lefty": SDL's signs, y down).
    virtual void InjectControllerAxis(std::string_view name, float value) = 0;

    // The frame clock of a recording: the app tells each frame's real delta
    // before the frame begins (a recording keeps it), and a replay without a
    // window takes the recorded delta of the frame about to begin, so a
    // windowed run replays headless step for step. False: no recorded clock.
    virtual void NoteFrameDelta(double /*unscaledDelta*/) {}
    virtual bool ReplayFrameDelta(double& /*unscaledDelta*/) { return false; }

    // Loads a timeline of events by game time (see InputTimeline.h); bad lines
    // are logged and skipped. False when the file cannot be read.
    virtual bool LoadTimeline(const std::string& path) = 0;
};

}  // namespace engine
