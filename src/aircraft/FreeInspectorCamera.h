#pragma once
// The spectator camera: follows another aircraft while the player waits to
// respawn. Holds a checked handle: when the followed aircraft is none or gone
// it clears the name and follows the first present aircraft of the mission.
#include <string>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class AIForce;

class FreeInspectorCamera : public engine::Behaviour {
public:
    engine::Vec3 pos{0, 6, -25};  // right, up, forward offset from the followed aircraft
    engine::Color colAlly{0.3f, 0.6f, 1, 1}, colEnemy{1, 0.3f, 0.3f, 1};
    engine::Handle<AIForce> MyAirForce;
    std::string ShownName;  // the respawn screen's pilot name
    engine::Color ShownColor;

    void SetAirForce(AIForce* airForce);
    void LateUpdate() override;
    // Places the camera behind the followed aircraft (no-op without one).
    void Follow();
};
