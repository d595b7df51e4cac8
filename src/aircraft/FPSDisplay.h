#pragma once
// The frame rate, smoothed, as a small text at the bottom of the screen. Frames that took no time (or
// went back) tell nothing of the rate and leave it as it was.
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Label;
}

class FPSDisplay : public engine::Behaviour {
public:
    float fps = 60;
    engine::Label* lblFPS = nullptr;  // "FPS : 60"; none: only Text() holds it

    // One frame of dt unscaled seconds.
    void Step(float dt);
    void Update() override;
    // "FPS : " and the rate rounded half to even.
    std::string LabelText() const;
    // The rate with one decimal (in the on-screen text).
    std::string Text() const;

    // A text over the game's picture (bottom middle).
    static FPSDisplay* Open();
};
