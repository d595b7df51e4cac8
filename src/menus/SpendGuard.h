#pragma once
// A spending button acts once per showing of its screen: the first tap takes
// the guard and disables the button, later taps (a double tap, a tap during
// the hide animation) find it taken. The screen re-arms it when it shows again.
#include "engine/ui/Button.h"

class SpendGuard {
public:
    void Arm() { taken_ = false; }
    bool Taken() const { return taken_; }
    // True once per showing; the button (when given) is disabled from then on.
    bool Take(engine::Button* button = nullptr) {
        if (taken_) return false;
        taken_ = true;
        if (button) button->SetEnabled(false);
        return true;
    }

private:
    bool taken_ = false;
};
