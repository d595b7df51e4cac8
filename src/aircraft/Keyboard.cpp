/*
 * Turns named engine axes and buttons into flight input and weapon presses. Each Update sums the
 * devices into RawAxis, lets the base class shape it, then forwards button edges to the strike
 * screen by slot number.
 */
#include "aircraft/Keyboard.h"

#include "aircraft/GUIUseMissile.h"
#include "core/KeyBindings.h"
#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/Time.h"

const char* Keyboard::ButtonForSlot(int slotNo) {
    switch (slotNo) {
        case 1: return "Fire";
        case 2: return "Missile";
        case 3: return "Salvo";
        case 4: return "Support";
        case 5: return "Flare";
        case 6: return "Accelerate";
        case 7: return "Brake";
        default: return "";
    }
}

void Keyboard::ApplyBindings() {
    if (engine::IInput* in = engine::Kernel().input) KeyBindings::Apply(*in);
}

void Keyboard::Update() {
    const engine::IInput* in = engine::Kernel().input;
    if (!in) return;
    // Keyboard and stick add up, so the raw sum has to pass the clamp before the smoothing. The
    // stick's vertical axis counts half: full deflection adds 0.5.
    RawAxis.x = in->GetAxis("Horizontal") + in->GetAxis("JHorizontal");
    RawAxis.y = in->GetAxis("Vertical") + 0.5f * in->GetAxis("JVertical");
    DoClampAndDeadZone();
    DoSmoothing(engine::Time::Delta());
    for (int slot = 1; slot <= 7; ++slot) {
        const char* button = ButtonForSlot(slot);
        if (in->GetButtonDown(button)) GUIUseMissile::Press(slot, true);
        if (in->GetButtonUp(button)) GUIUseMissile::Press(slot, false);
    }
}
