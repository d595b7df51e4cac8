#pragma once
// One missile mount on a hangar fighter: it shows the model of one missile
// kind (made the first time that kind is asked for) and can hide it for a
// reload time.
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

class HangarMissile : public engine::Behaviour {
public:
    // One model per missile UID (null until first shown).
    std::vector<engine::GameObject*> Missiles;
    int UID = -1;

    // Shows missile `uid` alone; an id without a model kind (or -1) shows nothing.
    void ShowMissile(int uid);
    // Hides the shown model and brings it back after reloadDur seconds.
    void Hide(float reloadDur);
    // The model shown now (null: none).
    engine::GameObject* Shown() const;

private:
    void HideAll();
};
