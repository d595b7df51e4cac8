#pragma once
// A button that does what the back key does (close the current popup, or
// leave the section for its back section): the close and back buttons of
// every screen.
#include "engine/scene/Component.h"

class GUIBackButton : public engine::Behaviour {
public:
    void OnCreate() override;
};
