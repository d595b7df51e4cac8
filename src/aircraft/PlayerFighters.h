#pragma once
// The container of the player's fighter models: takes the bank and the visual
// pitch; chooses the current model and runs the evasive roll.
#include <vector>

#include "engine/math/Curve.h"
#include "engine/scene/Component.h"

class Fighter;

class PlayerFighters : public engine::Behaviour {
public:
    float EvadeTime = 1.2f;  // seconds of one roll
    engine::Curve curvEvade = engine::Curve::EaseInOut(0, 0, 1, 1);
    std::vector<Fighter*> Fighters;  // by the fighter's database id
    int MyFighetrIndex = 1;
    int Evading = 0;

    Fighter* MyFighter() const;
    // The roll's time and curve: values at or below 0 are refused (logged) for the defaults.
    void ValidateSceneValues();
    // Deactivates every model and shows Fighters[index] (an index without a
    // model keeps none current; logged).
    void SetFighterIndex(int index);
    // The strike screen's manoeuvre button: lr is -1 or +1.
    void SpecialManouver(int lr);
    void DoRollManouver(int lr);
    // The roll's bank at normalised time t (turns × −360 × lr).
    float RollAngle(float t, int lr) const;

private:
    engine::Routine RollSequence(int lr);
    engine::RoutineHandle roll_;
};
