#pragma once
// Keys and game controllers, active whatever the control method. The desktop's
// weapon and throttle keys press the strike screen's buttons.
#include "aircraft/AbstractInput.h"

class Keyboard : public AbstractInput {
public:
    void Update() override;
    // The engine buttons that stand for the on-screen buttons 1..7.
    static const char* ButtonForSlot(int slotNo);
    // Puts the player's stored key bindings into the engine's input (the
    // buttons and axes this reads by name).
    static void ApplyBindings();
};
