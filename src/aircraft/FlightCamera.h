#pragma once
// The camera values the flight code drives (field of view in degrees, the
// culling mask of the view). When the rig gives it an engine camera (Output)
// the values are copied to it once per frame, after the flight has set them.
#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class CameraComponent;
}

class FlightCamera : public engine::Behaviour {
public:
    float fieldOfView = 60;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    // The engine camera that draws this view (none in tests that only fly).
    engine::CameraComponent* Output = nullptr;
    // Clear only the depth before drawing: a camera that draws over the main one.
    bool DrawOver = false;

    void LateUpdate() override;
};
