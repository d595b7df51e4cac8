/*
 * Turns a button's slot number into the static InputControls field it drives; other numbers do
 * nothing.
 */
#include "aircraft/GUIUseMissile.h"

#include "aircraft/InputControls.h"

void GUIUseMissile::Press(int slotNo, bool pressed) {
    switch (slotNo) {
        case 1: InputControls::TurretButtonDown = pressed; break;
        case 2: InputControls::PrimMissleButtonDown = pressed; break;
        case 3: InputControls::SecMissleButtonDown = pressed; break;
        case 4: InputControls::CallSupport = pressed; break;
        case 5: InputControls::AntiMissile = pressed; break;
        // Throttle: the last press wins; releasing either button ends it.
        case 6: InputControls::UserAccBrake = pressed ? 1.f : 0.f; break;
        // Both throttle buttons share one value: pressing 7 while 6 is held changes it from 1 to
        // -1.
        case 7: InputControls::UserAccBrake = pressed ? -1.f : 0.f; break;
        default: break;
    }
}
