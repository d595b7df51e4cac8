#pragma once
// The input mixer: combines the chosen control method and the keyboard (always)
// into the stick, the smoothed roll, the throttle and the button flags that
// the flight, cameras and weapons read. Once per rendered frame.
#include <functional>

#include "aircraft/InputMethod.h"
#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

class GUILookTouchPad;
class GUIMoveTouchPad;
class Accelerometer;
class Keyboard;

class InputControls : public engine::Behaviour {
public:
    float FastRollSpeed = 6;
    float EvadeTurnScale = 0.5f;
    float MovementScale = 0.35f;
    GUILookTouchPad* LookTouch = nullptr;
    GUIMoveTouchPad* JoyPad = nullptr;
    Accelerometer* Accel = nullptr;
    Keyboard* keyboard = nullptr;

    static InputControls* Me;
    static INPUT_METHOD InputMethod;
    static float InvertAxis;
    static float Sensitivity;
    static float UserAccBrake;
    static engine::Vec2 Axis;
    static float RollFast;
    static bool TurretButtonDown, PrimMissleButtonDown, SecMissleButtonDown, CallSupport, AntiMissile;
    // Whether the device has a tilt sensor (the desktop has none); the tilt
    // method falls back to the look pad without one.
    static bool AccelerometerPresent;
    // The evasive roll's side (0 when none runs), read from the player's fighters.
    static std::function<int()> EvadingSource;
    // Menu hooks of the Pause, Submit and Tab buttons (the menus set them).
    static std::function<void()> OnPause, OnSubmit;
    static std::function<void(bool)> OnScorePanel;

    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override;    // takes the back key from the menus
    void OnDisable() override;   // gives it back
    void Update() override;      // Pause, Submit and Tab
    void LateUpdate() override;  // the mix

    static void Initialize();
    static void InitInput(INPUT_METHOD medthod);
    static void Calibrate();
    // A stored method outside the range: DefaultInputMethod when valid, else TouchLook.
    static INPUT_METHOD ValidMethod(int stored);
    // Outputs to zero (outside the strike, or on a new mission).
    static void ClearOutputs();
    // The mix of one frame from the four components' axes (Axis and RollFast).
    void Mix(float dt);

private:
    bool tabHeld_ = false;
};
