// The SDL event translation, fed with hand-made events: SDL itself is never
// initialised (no window, no video).
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>

#include "engine/platform/InputState.h"
#include "engine/platform/SdlInputBridge.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {
// Each helper zeroes an SDL_Event, fills the fields that its type uses and hands it to the bridge,
// which passes it on to input. The tests then call Frame() before they look, because input shows
// events only once the next frame has begun.
struct BridgeTest : ::testing::Test {
    engine::Input input;
    // Declared after input, because members are built in this order and the bridge is constructed
    // from it.
    engine::SdlInputBridge bridge{input};
    double time = 0;
    // A 640x360 window drawn at 1280x720 pixels (a high-DPI screen).
    void SetUp() override { bridge.SetSizes(640, 360, 1280, 720); }
    // Time really moves on by 0.016 s per call, so keyboard axes glide between frames.
    void Frame() { input.BeginFrame(time += 0.016); }

    void Key(SDL_Keycode sym, SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        bridge.Handle(e);
    }
    void Mouse(Uint32 type, int x, int y, Uint32 state = 0, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: motion and button events keep their coordinates in different
        // members, so only the one matching the type may be filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = state;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        bridge.Handle(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        bridge.Handle(e);
    }
    void PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = Uint8(axis);
        e.caxis.value = value;
        bridge.Handle(e);
    }
};
}  // namespace

TEST_F(BridgeTest, KeysByNameRepeatsIgnoredNonLatinByPosition) {
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Pause"));
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true, true);  // auto-repeat is no new press
    Frame();
    EXPECT_FALSE(input.GetButtonDown("Pause"));
    EXPECT_TRUE(input.GetButton("Pause"));
    // The release goes in together with the next key press, and one frame shows both.
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    // The key at A's place on a Persian layout types "ش" (U+0634): it still steers left.
    Key(SDL_Keycode(0x0634), SDL_SCANCODE_A, true);
    Frame();
    EXPECT_TRUE(input.GetButtonUp("Pause"));
    EXPECT_TRUE(input.GetKey("a"));
    Frame();
    EXPECT_LT(input.GetAxis("Horizontal"), 0.f);
}

TEST_F(BridgeTest, RepeatsReachTextEditingAndAFastSecondTapIsKept) {
    Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    Frame();
    EXPECT_EQ(input.GetKeyStrokes("backspace"), 1);
    Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true, true);
    Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true, true);
    Frame();
    // Two repeats and no press: the first stroke was counted in the frame before.
    EXPECT_EQ(input.GetKeyStrokes("backspace"), 2);
    EXPECT_FALSE(input.GetKeyDown("backspace"));
    Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false);
    // Press, release, press, release without a frame between: two presses.
    for (bool down : {true, false, true, false}) Key(SDLK_RETURN, SDL_SCANCODE_RETURN, down);
    // The first press shows here and the second in the next frame. The frame after that has none,
    // so neither is counted twice.
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Submit"));
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Submit"));
    Frame();
    EXPECT_FALSE(input.GetButtonDown("Submit"));
}

TEST_F(BridgeTest, MouseIsFingerZeroInPixelsFromBottomLeft) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    // 100 * 2 = 200, and 720 - 50 * 2 = 620.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(200, 620));  // x2 for DPI, y flipped
    EXPECT_TRUE(input.GetKey("mouse left"));
    Mouse(SDL_MOUSEMOTION, 110, 50, SDL_BUTTON_LMASK);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // Ten window units to the right are 20 pixels.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(20, 0));
    Mouse(SDL_MOUSEBUTTONUP, 110, 50);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Mouse(SDL_MOUSEMOTION, 5, 5);  // hovering moves the mouse, not a finger
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
    // 5 * 2 = 10, and 720 - 5 * 2 = 710.
    EXPECT_EQ(input.MousePosition(), Vec2(10, 710));
    // Mouse events SDL makes up from touches are skipped: the finger events count.
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(BridgeTest, TouchFingersGetSmallIdsFromOne) {
    // SDL's own ids can be any number; here 9001 and 77 become 1 and 2 in order of arrival. Id 0
    // stays with the mouse.
    Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 77, 0.f, 1.f);
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    // 0.5 * 1280 = 640, and 720 - 0.25 * 720 = 540. A y of 1 is the bottom edge and so becomes 0.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(640, 540));
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);
    EXPECT_EQ(input.GetTouch(1).position, Vec2(0, 0));
    Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
    Frame();
    Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);  // reuses the freed id 1
    Finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f);  // unknown finger: ignored
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    // The remaining finger 2 now comes first, so index and id no longer run in step.
    EXPECT_EQ(input.GetTouch(0).fingerId, 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(BridgeTest, ControllerSticksTriggersAndText) {
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    // About half of the full range; the check below only asks for more than 0.3.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    // 20000 / 32767 is about 0.61.
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);  // past 0.5: pressed
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // SDL's text array has a fixed size; these two bytes and the terminator fit.
    std::strcpy(text.text.text, "\xd8\xb3");
    bridge.Handle(text);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("JVertical"), 1.f);
    EXPECT_GT(input.GetAxis("JHorizontal"), 0.3f);
    EXPECT_TRUE(input.GetButtonDown("Accelerate"));
    EXPECT_EQ(input.TypedText(), "\xd8\xb3");
    // About 0.37: too little to press, but not low enough to release. The gap keeps a trigger
    // resting near one threshold from flickering.
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000);  // between the thresholds: still held
    Frame();
    EXPECT_TRUE(input.GetButton("Accelerate"));
    // About 0.09, below the release threshold.
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 3000);
    Frame();
    EXPECT_TRUE(input.GetButtonUp("Accelerate"));

    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    bridge.Handle(button);
    Frame();
    // One controller event shows both as the bound button and under its raw key name.
    EXPECT_TRUE(input.GetButtonDown("Submit"));
    EXPECT_TRUE(input.GetKey("pad:a"));
    // No SDL subsystem was started along the way, so the test runs without a display.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}
