#pragma once
// The camera values the flight code drives (field of view in degrees, the
// culling mask of the view); the render glue copies them to the engine camera.
#include <cstdint>

#include "engine/scene/Component.h"

class FlightCamera : public engine::Behaviour {
public:
    float fieldOfView = 60;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
};
