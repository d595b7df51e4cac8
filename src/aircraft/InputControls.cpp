/*
 * Merges the selected control method and the keyboard into shared static outputs that other code
 * can read without holding the instance. Initialize must run while an instance exists: it picks
 * the method, applies the tuning and switches on the matching pad. After that, Update turns button
 * presses into menu hook calls, and LateUpdate either mixes the axes or, outside a strike, zeroes
 * the outputs. Mix writes just Axis and RollFast; the throttle and button flags are merely cleared
 * here.
 */
#include "aircraft/InputControls.h"

#include "aircraft/Accelerometer.h"
#include "aircraft/Keyboard.h"
#include "aircraft/TouchPads.h"
#include "database/CommonDB.h"
#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

using engine::Mathf;

InputControls* InputControls::Me = nullptr;
INPUT_METHOD InputControls::InputMethod = INPUT_METHOD::TouchLook;
float InputControls::InvertAxis = 1;
float InputControls::Sensitivity = 1;
float InputControls::UserAccBrake = 0;
engine::Vec2 InputControls::Axis{0.f};
float InputControls::RollFast = 0;
bool InputControls::TurretButtonDown = false, InputControls::PrimMissleButtonDown = false;
bool InputControls::SecMissleButtonDown = false, InputControls::CallSupport = false;
bool InputControls::AntiMissile = false;
bool InputControls::AccelerometerPresent = false;
std::function<int()> InputControls::EvadingSource;
std::function<void()> InputControls::OnPause = [] { GUIManager::GoBacK(); };
std::function<void()> InputControls::OnSubmit;
std::function<void(bool)> InputControls::OnScorePanel;

void InputControls::OnCreate() {
    Me = this;
    if (!Accel) Accel = GetComponent<Accelerometer>();
    if (!keyboard) keyboard = GetComponent<Keyboard>();
}

void InputControls::OnDestroy() {
    // A newer instance may already have replaced Me, so an older one must not clear it.
    if (Me == this) Me = nullptr;
}

void InputControls::OnEnable() { ++GUIManager::FlightControlsActive; }

// Pairs with OnEnable as a counter, so several enabled instances can overlap; the guard stops it
// going below zero.
void InputControls::OnDisable() {
    if (GUIManager::FlightControlsActive > 0) --GUIManager::FlightControlsActive;
}

// With a stored 7 and a default of 1 the result is JoyPad; TouchLook is the last resort when both
// are out of range.
INPUT_METHOD InputControls::ValidMethod(int stored) {
    if (stored >= 0 && stored < InputMethodCount) return static_cast<INPUT_METHOD>(stored);
    const int def = CommonDB::DefaultInputMethod;
    if (def >= 0 && def < InputMethodCount) return static_cast<INPUT_METHOD>(def);
    return INPUT_METHOD::TouchLook;
}

// The method's number is also its row in CommonDB::Inputs, so the enum order and the table order
// must agree. A missing component is skipped without a message.
void InputControls::InitInput(INPUT_METHOD medthod) {
    if (!Me) return;
    const int i = static_cast<int>(medthod);
    if (i < 0 || i >= static_cast<int>(CommonDB::Inputs.size())) {
        TarvikDebug::LogWarning("No input tuning row for method " + std::to_string(i) + "; keeping the defaults");
        return;
    }
    AbstractInput* target = nullptr;
    switch (medthod) {
        case INPUT_METHOD::TouchLook: target = Me->LookTouch; break;
        case INPUT_METHOD::JoyPad: target = Me->JoyPad; break;
        case INPUT_METHOD::Accelerometer: target = Me->Accel; break;
        case INPUT_METHOD::Keyboard: target = Me->keyboard; break;
    }
    if (target) target->Apply(CommonDB::Inputs[static_cast<std::size_t>(i)]);
}

void InputControls::ClearOutputs() {
    Axis = engine::Vec2(0.f);
    RollFast = 0;
    UserAccBrake = 0;
    TurretButtonDown = PrimMissleButtonDown = SecMissleButtonDown = CallSupport = AntiMissile = false;
}

void InputControls::Initialize() {
    if (!Me) return;
    if (!Me->Accel) Me->Accel = Me->GetComponent<Accelerometer>();
    if (!Me->keyboard) Me->keyboard = Me->GetComponent<Keyboard>();
    // Both pads go off first, so that calling this again after a change of method leaves at most
    // the chosen pad on.
    if (Me->LookTouch) Me->LookTouch->gameObject()->SetActive(false);
    if (Me->JoyPad) Me->JoyPad->gameObject()->SetActive(false);
    InputMethod = ValidMethod(TarvikAnalytics::GetTagInt("InputMethod", CommonDB::DefaultInputMethod));
    // Must come before the pads are switched on below, so that the fallback gets its look pad. The
    // stored setting is left as it was.
    if (InputMethod == INPUT_METHOD::Accelerometer && !AccelerometerPresent) {
        TarvikDebug::LogWarning("No tilt sensor: the look pad is used instead");
        TarvikPlugin::ShowToast("No tilt sensor on this device");
        InputMethod = INPUT_METHOD::TouchLook;
    }
    for (int m = 0; m < InputMethodCount; ++m) InitInput(static_cast<INPUT_METHOD>(m));
    // Maps 0 to 1 and any other value to -1, a plain sign factor for the vertical axis.
    InvertAxis = 1.f - 2.f * static_cast<float>(TarvikAnalytics::GetTagInt("InvertAxis", 0) != 0);
    Sensitivity = TarvikAnalytics::GetTagFloat("Sensitivity", 1.f);
    Keyboard::ApplyBindings();
    if (InputMethod == INPUT_METHOD::TouchLook && Me->LookTouch) Me->LookTouch->gameObject()->SetActive(true);
    if (InputMethod == INPUT_METHOD::JoyPad && Me->JoyPad) Me->JoyPad->gameObject()->SetActive(true);
    Calibrate();
}

void InputControls::Calibrate() { Accelerometer::Calibrate(); }

void InputControls::Update() {
    if (const engine::IInput* in = engine::Kernel().input) {
        // While a message claims the back key, the same press must not also trigger the pause
        // hook.
        const bool messageTakesBack = GUIManager::BackKeyTaken && GUIManager::BackKeyTaken();
        if (in->GetButtonDown("Pause") && OnPause && !messageTakesBack) OnPause();
        if (in->GetButtonDown("Submit") && OnSubmit) OnSubmit();
        const bool tab = in->GetButton("Tab");
        // Calls the hook on a change of state, not on every frame the button is held.
        if (tab != tabHeld_ && OnScorePanel) OnScorePanel(tab);
        tabHeld_ = tab;
    }
}

// After every pad and the keyboard have read this frame's input.
void InputControls::LateUpdate() {
    // RollFast is cut to zero here too, so the next strike starts its smoothing from rest.
    if (!GameManager::Me || GameManager::GameMode != GameMODE::Strike) {
        ClearOutputs();
        return;
    }
    Mix(engine::Time::Delta());
}

void InputControls::Mix(float dt) {
    const float S = Sensitivity, M = MovementScale, I = InvertAxis;
    // A method that is not chosen, missing or disabled yields zero, so an old axis value left in a
    // pad cannot steer.
    auto axisOf = [](const AbstractInput* in, bool chosen) {
        return chosen && in && in->IsActiveAndEnabled() ? in->Axis : engine::Vec3(0.f);
    };
    auto fastOf = [](const AbstractInput* in) { return in ? in->FastRoll : 0.f; };
    const engine::Vec3 look = axisOf(LookTouch, InputMethod == INPUT_METHOD::TouchLook);
    const engine::Vec3 joy = axisOf(JoyPad, InputMethod == INPUT_METHOD::JoyPad);
    const engine::Vec3 acc = axisOf(Accel, InputMethod == INPUT_METHOD::Accelerometer);
    const engine::Vec3 key = axisOf(keyboard, true);

    const float xL = M * S * look.x, yL = M * S * I * look.y;
    const float xJ = M * S * joy.x, yJ = M * S * I * joy.y;
    const float xA = M * S * acc.x, yA = -M * S * I * acc.y;
    const int evading = EvadingSource ? EvadingSource() : 0;
    // An evasive roll replaces the keyboard's turn and ignores Sensitivity: side 1 gives 0.5,
    // hence Axis.x of -0.5 if no other input is turning.
    const float xK = evading != 0 ? EvadeTurnScale * static_cast<float>(evading) : M * S * key.x;
    const float yK = -M * S * I * key.y;

    const float fast = xL * fastOf(LookTouch) + xJ * fastOf(JoyPad) + xK * fastOf(keyboard) + xA * fastOf(Accel);
    // Moves RollFast a share of the way to its target: at 60 frames a second, 6/60 is a tenth of
    // the remaining gap. Clamp01 stops a long frame from overshooting.
    RollFast += (-Mathf::Clamp(fast, -1.f, 1.f) - RollFast) * Mathf::Clamp01(dt * FastRollSpeed);
    // Summed before clamping, so keyboard and pad add up but the stick stays within -1 to 1.
    Axis.x = -Mathf::Clamp(xL + xJ + xK + xA, -1.f, 1.f);
    Axis.y = -Mathf::Clamp(yL + yJ + yA + yK, -1.f, 1.f);
}
