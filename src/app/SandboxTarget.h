#pragma once
// A sandbox target: an unarmed AI aircraft that flies a straight line at its
// cruise speed and turns back at the edge of the play area, wearing the AI
// skin of its fighter row.
#include "forces/AIForce.h"

class SandboxTarget : public AIForce {
public:
    float Extent = 2500;
    // Puts the AI skin of a fighter row under the target (the first model's
    // when the row has none). False when there is no skin at all.
    bool WearSkin(int row);
    void FixedStep() override;
};
