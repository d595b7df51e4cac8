#pragma once
// Marks a top-level object of the "GUI" scene that outlives scene changes.
#include "engine/scene/Component.h"

class MainGameObject : public engine::Behaviour {
public:
    enum class KIND { Generic = 0, ServerManager = 1, GameManager = 2, UIManager = 3, MissionManager = 4, StrikeTimeParent = 5 };
    KIND MyKind = KIND::Generic;
};
