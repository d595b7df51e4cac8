#pragma once
// How a ground unit's turret turns: its reach (a yaw arc about the hull's nose
// and an elevation band) and its turn rates. Pure arithmetic, so the limits
// can be checked without a scene.
#include "engine/base/MathTypes.h"

// A turret's reach and speed. Yaw stays within ±YawArc of the hull's nose (180 or more turns all the way
// round); pitch (elevation, up positive) stays between MinPitch and MaxPitch; each turns at most its rate
// in degrees per second.
struct TurretLimits {
    float YawArc = 180, MinPitch = -5, MaxPitch = 80, YawRate = 90, PitchRate = 60;
};

// Where a turret points, in degrees in the hull's frame: yaw right of the nose, pitch above the horizon.
struct TurretAim {
    float Yaw = 0, Pitch = 0;
};

namespace turret {
// The aim along a direction given in the hull's frame (a zero direction aims at the nose).
TurretAim AimAlong(const engine::Vec3& localDir);
// Whether the turret can point that way at all.
bool Reaches(const TurretLimits& limits, const TurretAim& aim);
// The nearest aim within the turret's reach.
TurretAim Clamp(const TurretLimits& limits, const TurretAim& aim);
// One step of `dt` seconds from `current` toward `wanted` (first brought within reach), each axis at most
// its rate. An all-round turret takes the shorter way; a turret with a narrower arc never swings through
// its back.
TurretAim Turn(const TurretLimits& limits, const TurretAim& current, const TurretAim& wanted, float dt);
// Degrees between the directions of two aims.
float Error(const TurretAim& a, const TurretAim& b);
// The turret's rotation in the hull's frame.
engine::Quat LocalRotation(const TurretAim& aim);
// Where to aim at a target moving with `velocity`, for rounds flying at `roundSpeed` from `from`: the point
// the target reaches when a round does (the target itself when no solution is found).
engine::Vec3 LeadPoint(const engine::Vec3& from, const engine::Vec3& target, const engine::Vec3& velocity,
                       float roundSpeed);
}  // namespace turret
