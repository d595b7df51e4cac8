// Input mixing per method, the pads, tilt calibration and the buttons.
#include <gtest/gtest.h>

#include "aircraft/Accelerometer.h"
#include "aircraft/FlightFixture.h"
#include "aircraft/GUIUseMissile.h"
#include "aircraft/Keyboard.h"
#include "aircraft/TouchPads.h"
#include "core/KeyBindings.h"
#include "menus/GUIManager.h"
#include "services/TarvikPlugin.h"

using engine::TouchPhase;
using testsupport::FlightFixture;

namespace {
// Checks how the input devices are turned into the static outputs of InputControls that the flight
// reads. The fixture builds the controls with a keyboard, a tilt sensor and two touch pads, then
// switches the player's aircraft off. A test chooses a method, injects raw keys, touches or
// accelerations, runs frames and reads the stick, the throttle and the buttons. Injected input
// needs a frame to take effect, and the keyboard tests often run two, one to read the axis and one
// to mix it. Settings are picked up by Initialize, so they must be stored before it is called.
class InputTest : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        // The tilt calibration is static, so without this reset a test could start with the
        // attitude held in an earlier one.
        Accelerometer::ResetStatics();
        auto* go = engine::GameObject::Create("InputControls");
        go->AddComponent<Accelerometer>();
        go->AddComponent<Keyboard>();
        auto* look = engine::GameObject::Create("Look");
        look->transform()->SetParent(go->transform(), false);
        auto* joy = engine::GameObject::Create("Joy");
        joy->transform()->SetParent(go->transform(), false);
        // Added after the tilt sensor and the keyboard on the same object; the two pads sit on
        // child objects and are assigned by hand.
        ic = go->AddComponent<InputControls>();
        ic->LookTouch = look->AddComponent<GUILookTouchPad>();
        ic->JoyPad = joy->AddComponent<GUIMoveTouchPad>();
        // The player's aircraft stays out of these tests: only the input is read.
        player->gameObject()->SetActive(false);
    }
    // Stores the choice as a tag and lets Initialize read it back, so a test takes the same path
    // as a saved setting.
    void Method(INPUT_METHOD m) {
        TarvikAnalytics::SetTag("InputMethod", static_cast<int>(m));
        InputControls::Initialize();
    }
    InputControls* ic = nullptr;
};
}  // namespace

TEST_F(InputTest, TheKeyboardMapsKeysOntoTheStickWithTheMovementScale) {
    Method(INPUT_METHOD::Keyboard);
    input.InjectAxis("Horizontal", 1);
    Frames(2);
    EXPECT_NEAR(InputControls::Axis.x, -0.35f, 1e-5);  // right banks right: negative
    EXPECT_NEAR(InputControls::Axis.y, 0.f, 1e-6);
    input.InjectAxis("Horizontal", 0);
    input.InjectAxis("Vertical", 1);
    Frames(2);
    EXPECT_NEAR(InputControls::Axis.y, 0.35f, 1e-5);  // up: nose down
    TarvikAnalytics::SetTag("InvertAxis", 1);
    // The inversion tag has no effect until the settings are read again.
    InputControls::Initialize();
    Frames(1);
    EXPECT_NEAR(InputControls::Axis.y, -0.35f, 1e-5);  // inverting flips the pitch only
    // The pitch key is released and the roll key pressed with the inversion still on, so the roll
    // keeping its −0.35 shows that only the pitch changed sign.
    input.InjectAxis("Vertical", 0);
    input.InjectAxis("Horizontal", 1);
    Frames(2);
    EXPECT_NEAR(InputControls::Axis.x, -0.35f, 1e-5);
}

TEST_F(InputTest, OutsideTheStrikeEveryOutputIsZero) {
    Method(INPUT_METHOD::Keyboard);
    input.InjectAxis("Horizontal", 1);
    input.InjectButton("Fire", true);
    input.InjectButton("Accelerate", true);
    // The outputs are first shown to be set. The keys stay held when the mode changes, so the
    // zeros come from the mode and not from a release.
    Frames(2);
    EXPECT_TRUE(InputControls::TurretButtonDown);
    EXPECT_FLOAT_EQ(InputControls::UserAccBrake, 1);
    GameManager::GameMode = GameMODE::StrikeEnding;
    Frames(1);
    EXPECT_EQ(InputControls::Axis, engine::Vec2(0.f));
    EXPECT_FLOAT_EQ(InputControls::RollFast, 0);
    EXPECT_FLOAT_EQ(InputControls::UserAccBrake, 0);
    EXPECT_FALSE(InputControls::TurretButtonDown);
}

TEST(Buttons, TheLastThrottlePressWinsAndEitherReleaseEndsIt) {
    // The outputs are static and this test has no fixture, so it clears them at both ends.
    InputControls::ClearOutputs();
    // Button 6 accelerates (+1) and 7 brakes (−1). The second press overwrites the first, and
    // releasing 6 gives 0 although 7 was not released: the throttle keeps one value, not a state
    // per button.
    GUIUseMissile::Press(6, true);
    GUIUseMissile::Press(7, true);
    EXPECT_FLOAT_EQ(InputControls::UserAccBrake, -1);
    GUIUseMissile::Press(6, false);
    EXPECT_FLOAT_EQ(InputControls::UserAccBrake, 0);
    GUIUseMissile::Press(7, true);
    GUIUseMissile::Press(6, true);
    EXPECT_FLOAT_EQ(InputControls::UserAccBrake, 1);
    // Each row points at the static flag its button sets, so a press and a release are checked on
    // the output itself.
    struct Case {
        int slot;
        bool* flag;
    } cases[] = {{1, &InputControls::TurretButtonDown},  {2, &InputControls::PrimMissleButtonDown},
                 {3, &InputControls::SecMissleButtonDown}, {4, &InputControls::CallSupport},
                 {5, &InputControls::AntiMissile}};
    for (const Case& c : cases) {
        GUIUseMissile::Press(c.slot, true);
        EXPECT_TRUE(*c.flag) << c.slot;
        GUIUseMissile::Press(c.slot, false);
        EXPECT_FALSE(*c.flag) << c.slot;
    }
    GUIUseMissile::Press(9, true);  // no such button: nothing changes
    InputControls::ClearOutputs();
}

TEST_F(InputTest, ALookPadDragOfATwentiethOfTheScreenGivesFullStick) {
    Method(INPUT_METHOD::TouchLook);
    input.InjectTouch(3, TouchPhase::Began, {640, 360});
    Frames(1);
    input.InjectTouch(3, TouchPhase::Moved, {640 + 64, 360});  // 1280 / 20
    Frames(1);
    EXPECT_NEAR(ic->LookTouch->Axis.x, 1.f, 1e-5);
    EXPECT_NEAR(InputControls::Axis.x, -0.35f, 1e-5);
    input.InjectTouch(3, TouchPhase::Ended, {704, 360});
    // The new finger lands far from the old one in the same frame as the lift. The stick must
    // neither jump to the new position nor snap to 0.
    input.InjectTouch(4, TouchPhase::Began, {10, 10});
    Frames(1);
    // Lifted: the stick decays by Gravity (2 per second) and a new touch continues from there.
    const float lifted = ic->LookTouch->Axis.x;
    // One frame takes 2 / 60 off, so about 0.967 is left.
    EXPECT_LT(lifted, 1.f);
    EXPECT_GT(lifted, 0.9f);
}

TEST_F(InputTest, ALookPadFingerMissingFromTheFrameLeavesTheAxis) {
    Method(INPUT_METHOD::TouchLook);
    input.InjectTouch(3, TouchPhase::Began, {640, 360});
    Frames(1);
    // 32 px are half of the 64 that give full stick.
    input.InjectTouch(3, TouchPhase::Moved, {672, 360});
    Frames(1);
    const float held = ic->LookTouch->Axis.x;
    // This fatal check stands before the input is swapped, so a failure can't leave the kernel
    // pointing at a local object.
    ASSERT_NEAR(held, 0.5f, 1e-5);
    // A frame whose touches lack the finger (another input with none) keeps the stick.
    engine::Input empty;
    engine::Kernel().input = &empty;
    // Had the finger counted as lifted, three frames of decay at 2 per second would have taken 0.1
    // off the stick.
    Frames(3);
    EXPECT_NEAR(ic->LookTouch->Axis.x, held, 1e-6);
    EXPECT_TRUE(ic->LookTouch->IsTouched);
    // The real input goes back before the local one goes out of scope.
    engine::Kernel().input = &input;
    Frames(1);
    EXPECT_NEAR(ic->LookTouch->Axis.x, held, 1e-6);
}

TEST_F(InputTest, TheFloatingStickStopsAtItsRim) {
    Method(INPUT_METHOD::JoyPad);
    // Without the pull back to the centre, the axis depends on the finger's position alone.
    ic->JoyPad->Gravity = 0;
    input.InjectTouch(1, TouchPhase::Began, {300, 200});
    Frames(1);
    const float radius = ic->JoyPad->PxRadius;  // 90 UI units on a 1280-wide pad
    EXPECT_NEAR(radius, 90.f, 1e-4);
    input.InjectTouch(1, TouchPhase::Moved, {300 + 500, 200});
    Frames(1);
    // The knob stays on the rim: 20 / 1280 × 90 = 1.40625, clamped by the curve to 1.
    EXPECT_NEAR(ic->JoyPad->Axis.x, 1.f, 1e-5);
    // The offset is measured from the first contact at 300, which did not follow the finger out to
    // 800: 32 / 90 × 1.40625 = 0.5. Full stick is thus reached at 64 px, well inside the rim.
    input.InjectTouch(1, TouchPhase::Moved, {300 + 32, 200});
    Frames(1);
    EXPECT_NEAR(ic->JoyPad->Axis.x, 0.5f, 1e-5);
    EXPECT_NEAR(InputControls::Axis.x, -0.35f * 0.5f, 1e-5);
}

TEST_F(InputTest, TiltReadsFlatAfterCalibrationAndFollowsTheDevice) {
    // The sensor must be marked present before the method is chosen, or the look pad takes its
    // place.
    InputControls::AccelerometerPresent = true;
    input.InjectAcceleration({0.3f, -0.2f, -0.933f});
    // This frame lets the sensor see the held attitude before the method is chosen and the neutral
    // position is taken from it.
    Frames(1);
    Method(INPUT_METHOD::Accelerometer);
    Frames(6);
    EXPECT_NEAR(InputControls::Axis.x, 0.f, 1e-4);
    EXPECT_NEAR(InputControls::Axis.y, 0.f, 1e-4);
    // Tilted back to flat: the reading is the opposite of the held attitude, averaged over 5 samples.
    input.InjectAcceleration({0, 0, -1});
    Frames(6);
    // The expected value uses the calibration matrix the controls made themselves. What is tested
    // here is the averaging, the scale and the signs: x is negated and y is not.
    const engine::Vec3 back = engine::MatUtil::MultiplyVector(Accelerometer::calibrationMatrix, {0, 0, -1});
    EXPECT_NEAR(ic->Accel->Axis.x, back.x, 1e-4);
    EXPECT_NEAR(InputControls::Axis.x, -0.35f * back.x, 1e-4);
    EXPECT_NEAR(InputControls::Axis.y, 0.35f * back.y, 1e-4);
}

TEST(TiltCalibration, ZeroAndOppositeVectorsHaveFixedRotations) {
    using engine::QuatUtil;
    // A zero reading has no direction to turn to, so the result is no rotation at all.
    EXPECT_EQ(Accelerometer::NeutralRotation({0, 0, 0}), QuatUtil::Identity());
    // Straight opposite vectors don't define a rotation axis, as their cross product is zero. Many
    // half turns would do, so the test checks where (0, 0, −1) ends up and not the quaternion.
    const engine::Quat half = Accelerometer::NeutralRotation({0, 0, 1});
    const engine::Vec3 v = half * engine::Vec3(0, 0, -1);
    EXPECT_NEAR(v.z, 1.f, 1e-5);
    const engine::Quat some = Accelerometer::NeutralRotation({0.6f, 0, -0.8f});
    const engine::Vec3 w = some * engine::Vec3(0, 0, -1);
    EXPECT_NEAR(w.x, 0.6f, 1e-5);
    EXPECT_NEAR(w.z, -0.8f, 1e-5);
}

TEST_F(InputTest, WithoutATiltSensorTheLookPadIsUsedWithAToast) {
    // The hook writes into this local list, so it is removed before the fatal check below can
    // leave the test.
    std::vector<std::string> toasts;
    TarvikPlugin::ToastHook = [&](const std::string& m) { toasts.push_back(m); };
    InputControls::AccelerometerPresent = false;
    Method(INPUT_METHOD::Accelerometer);
    TarvikPlugin::ToastHook = nullptr;
    EXPECT_EQ(InputControls::InputMethod, INPUT_METHOD::TouchLook);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(Reported({"No tilt sensor", "look pad"}));
    EXPECT_TRUE(ic->LookTouch->gameObject()->ActiveSelf());
    EXPECT_FALSE(ic->JoyPad->gameObject()->ActiveSelf());
}

TEST_F(InputTest, AStoredMethodOutOfRangeUsesTheDefault) {
    // Two levels of fallback: an invalid stored method gives the configured default, and if that
    // is invalid too, as 12 is below, the look pad. A valid stored method ignores the default,
    // even a bad one.
    CommonDB::DefaultInputMethod = 1;
    EXPECT_EQ(InputControls::ValidMethod(9), INPUT_METHOD::JoyPad);
    EXPECT_EQ(InputControls::ValidMethod(-1), INPUT_METHOD::JoyPad);
    CommonDB::DefaultInputMethod = 12;
    EXPECT_EQ(InputControls::ValidMethod(9), INPUT_METHOD::TouchLook);
    EXPECT_EQ(InputControls::ValidMethod(3), INPUT_METHOD::Keyboard);
}

TEST_F(InputTest, TheEvasiveRollReplacesTheKeyboardRollEvenWithATouchMethod) {
    Method(INPUT_METHOD::TouchLook);
    // The sign gives the direction of the roll and 0 means none. The result is 0.5, without the
    // 0.35 scale used for the stick.
    int evading = -1;
    InputControls::EvadingSource = [&] { return evading; };
    Frames(1);
    EXPECT_NEAR(InputControls::Axis.x, 0.5f, 1e-6);  // −(0.5 × −1)
    evading = 0;
    Frames(1);
    EXPECT_NEAR(InputControls::Axis.x, 0.f, 1e-6);
}

TEST_F(InputTest, RollFastFollowsTheMixAtItsRate) {
    Method(INPUT_METHOD::Keyboard);
    input.InjectAxis("Horizontal", 1);
    Frames(1);  // the keyboard reads the axis on this frame
    const float dt = 1.f / 60.f;
    // One more frame: RollFast moves 6 × dt of the way to −clamp(0.35 × FastRoll 1).
    const float before = InputControls::RollFast;
    Frames(1);
    // At 60 frames per second each step closes a tenth of the gap: from 0 it would reach −0.035.
    // The start is read from the output because the first frame may already have moved it.
    EXPECT_NEAR(InputControls::RollFast, before + (-0.35f - before) * 6 * dt, 1e-5);
}

namespace {
// The flight's controls own the back key while they are active, and act on
// one press once: the menus leave it alone meanwhile.
TEST_F(InputTest, ActiveFlightControlsTakeTheBackKeyAndActOncePerPress) {
    // FlightControlsActive is a counter and the fixture's controls are already in it, so disabling
    // them must take exactly one off.
    const int before = GUIManager::FlightControlsActive;
    int pauses = 0;
    // The hook counts into a local variable, so the earlier one is put back before the test ends.
    auto saved = InputControls::OnPause;
    InputControls::OnPause = [&] { ++pauses; };
    input.InjectButton("Pause", true);
    Frames(1, 0.02);
    input.InjectButton("Pause", false);
    Frames(2, 0.02);
    EXPECT_EQ(pauses, 1);
    EXPECT_GE(GUIManager::FlightControlsActive, 1);
    ic->gameObject()->SetActive(false);
    EXPECT_EQ(GUIManager::FlightControlsActive, before - 1) << "a disabled control gives the key back";
    InputControls::OnPause = saved;
}
}  // namespace

namespace {
// The fixed floating stick: the touch nearest its centre takes it and
// re-centres it; the offset is clamped to the limit; release zeroes the new
// axes; outside the strike the axes stay 0.
TEST_F(InputTest, TheFixedFloatingStickTakesTheNearestTouchAndClampsToItsLimit) {
    auto* pad = engine::GameObject::Create("PadDy")->AddComponent<GUIMoveTouchPadDy>();
    EXPECT_FLOAT_EQ(pad->PxRadiusWalk, 90.f);
    pad->Sharpness = 1000;  // the axes reach the new values in one frame
    // Finger 1 begins first but further away, so distance decides and not the order of the
    // touches.
    input.InjectTouch(1, engine::TouchPhase::Began, {1000, 600});
    input.InjectTouch(2, engine::TouchPhase::Began, {650, 360});
    Frames(1, 0.02);
    EXPECT_TRUE(pad->IsTouched);
    EXPECT_EQ(pad->FingerID, 2) << "the nearer of the two";
    struct Case {
        engine::Vec2 at;
        float newX, newY;
    } cases[] = {
        {{650 + 45, 360}, 0.5f, 0},  // half the limit to the right
        {{650, 360 - 90}, 0, -1},    // the limit downwards
        {{650 + 900, 360}, 1, 0},    // far beyond: clamped to the limit
        {{650 - 90 * 0.6f, 360 + 90 * 0.8f}, -0.6f, 0.8f},
    };
    for (const Case& c : cases) {
        input.InjectTouch(2, engine::TouchPhase::Moved, c.at);
        Frames(1, 0.02);
        EXPECT_NEAR(pad->NewAxisX, c.newX, 1e-4) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(pad->NewAxisY, c.newY, 1e-4) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(pad->AxisX, c.newX, 1e-4);
        EXPECT_FLOAT_EQ(pad->BackgroundAlpha, 1.f);
    }
    input.InjectTouch(2, engine::TouchPhase::Ended, {650, 360});
    Frames(1, 0.02);
    EXPECT_FALSE(pad->IsTouched);
    EXPECT_EQ(pad->NewAxisX, 0.f);
    EXPECT_EQ(pad->KnobPos, engine::Vec2(0.f));
    // With the frame of the release this makes eleven frames of 0.02 s, or 0.22 s, so the alpha
    // falls to about 0.56.
    Frames(10, 0.02);
    EXPECT_NEAR(pad->BackgroundAlpha, 1 - 2 * 0.22f, 0.05f) << "fades at 2 per second";
    GameManager::GameMode = GameMODE::Hangar;
    input.InjectTouch(3, engine::TouchPhase::Began, {700, 360});
    Frames(1, 0.02);
    input.InjectTouch(3, engine::TouchPhase::Moved, {760, 360});
    Frames(1, 0.02);
    // The pad goes on tracking the finger in the hangar; just the axis passed on is held at 0.
    EXPECT_GT(pad->NewAxisX, 0.f);
    EXPECT_EQ(pad->AxisX, 0.f) << "outside the strike";
}
}  // namespace

TEST_F(InputTest, TheFlightTakesTheStoredKeyBindingsWhenItsControlsStart) {
    // The bindings are changed after the fixture has built the controls, so it is the Initialize
    // call inside Method that has to load them.
    ASSERT_TRUE(KeyBindings::Set("Missile", "m"));
    ASSERT_TRUE(KeyBindings::Set("PitchUp", "i"));
    Method(INPUT_METHOD::Keyboard);
    struct Case {
        const char* key;
        bool missile;
    } cases[] = {{"m", true}, {"k", false}};
    for (const Case& c : cases) {
        input.InjectKey(c.key, true);
        Frames(1);
        EXPECT_EQ(InputControls::PrimMissleButtonDown, c.missile) << c.key;
        input.InjectKey(c.key, false);
        Frames(1);
        EXPECT_FALSE(InputControls::PrimMissleButtonDown);
    }
    input.InjectKey("i", true);
    // Twenty frames give the stick time to build up, as a key may not bring full deflection at
    // once.
    Frames(20);
    EXPECT_GT(InputControls::Axis.y, 0.1f);  // the new key drives the stick as "up" did
    input.InjectKey("i", false);
    // Bindings are stored outside the fixture's objects, so they are put back for the tests that
    // follow.
    KeyBindings::ResetAll();
}
