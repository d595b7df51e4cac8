#pragma once
// A transform clip: keyframed local position and rotation of one object over
// time, plus named events at clip times. Rotation is either quaternion
// component curves (normalised after sampling) or Euler angle curves in degrees,
// which the caller composes with the engine's Euler convention.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/math/Curve.h"

namespace engine {

struct AnimEvent {
    float time = 0;            // clip seconds
    std::string function;      // the handler's name, e.g. "ShowEffect"
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct ClipPose {
    std::optional<Vec3> position;
    std::optional<Quat> rotation;      // from quaternion curves
    std::optional<Vec3> eulerDegrees;  // from Euler curves
};

struct TransformClip {
    std::string name;
    float length = 1.f;  // seconds, > 0
    bool loop = false;
    // Absent curves leave that component alone; a partly animated vector
    // keeps 0 in its other components.
    std::optional<Curve> position[3];
    std::optional<Curve> rotation[4];  // x, y, z, w
    std::optional<Curve> euler[3];
    std::vector<AnimEvent> events;     // sorted by time

    // Clip time of a state time: wrapped when looping, else held at the end.
    float ClipTime(double stateTime) const;
    ClipPose Sample(float clipTime) const;
};

}  // namespace engine
