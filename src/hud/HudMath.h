#pragma once
// The HUD's arithmetic apart from its widgets, so that each rule can be checked
// alone: world to interface placement, the goal arrow, distance texts, the
// warning thresholds and the radar's world-to-map mapping. Every division is
// guarded: a zero or non-finite divisor gives 0 (or a hidden element), never
// NaN on screen.
#include <string>

#include "engine/base/MathTypes.h"

struct HudPoint {
    engine::Vec2 pos{0, 0};  // interface units, origin at the screen centre, y up
    bool inFront = false;    // projected depth > 0
    bool inside = false;     // in front and within the interface rectangle
};

struct GoalArrowPose {
    engine::Vec2 fraction{0.5f, 0.5f};  // of the screen, from the bottom-left
    float opacity = 0;
    float angle = 0;  // degrees about z, 0 = pointing up, towards the goal
};

struct RadarMapping {
    static constexpr float kSquare = 5000.f;  // the world square the map spans, centred on the origin
    engine::Vec2 bottomLeft{0, 0};
    float width = 0;  // map units per world unit
    // From the map-local corners of the picture (bottom-left, top-right).
    static RadarMapping FromCorners(engine::Vec2 bottomLeft, engine::Vec2 topRight);
    // Height is ignored; points outside the square map outside the picture (no clamping).
    engine::Vec2 Map(const engine::Vec3& world) const;
};

// How a unit marker keeps clear of the reticle it would cover: its frame fades,
// its texts step aside (horizontally, away from the reticle).
struct ReticleClearance {
    float alpha = 1;               // for the marker's frame, ring and health bar
    engine::Vec2 textShift{0, 0};  // added to the positions of its labels
};

struct HudMath {
    // a / b, or 0 when b is not a positive finite number or the result is not finite.
    static float SafeRatio(float a, float b);
    // Screen pixels (x from the left, y from the bottom, z depth) to the interface,
    // whose visible half-extents are hudHalf.
    static HudPoint ScreenToHud(const engine::Vec3& screen, engine::Vec2 screenSize, engine::Vec2 hudHalf);
    // A world point seen by a camera (left-handed, looking along +z) in screen pixels
    // (x from the left, y from the bottom, z depth along the view; <= 0 behind).
    static engine::Vec3 ToScreen(const engine::Vec3& camPos, const engine::Quat& camRot, float fovY,
                                 engine::Vec2 screenSize, const engine::Vec3& world);
    // A world point seen by a camera (left-handed, looking along +z) to the interface.
    static HudPoint Project(const engine::Vec3& camPos, const engine::Quat& camRot, float fovY, engine::Vec2 screenSize,
                            engine::Vec2 hudHalf, const engine::Vec3& world);
    // The goal arrow's place on the quarter-screen ring around the centre, from the
    // goal's projected screen point. A goal behind the camera mirrors the point
    // (so the arrow points the short way round) and is fully opaque.
    static GoalArrowPose GoalArrow(const engine::Vec3& screen, engine::Vec2 screenSize);
    // "800m" below one world kilometre, else "1.3km" (one decimal).
    static std::string DistanceText(float worldKm);
    // A marker at `marker` (half-extents markerHalf, its labels' included) over a reticle
    // at `reticle` (half-size reticleHalf): the frame fades to kMinAlpha as the centres
    // meet, from 1 where the boxes stop touching; the labels move sideways just far
    // enough to clear the reticle, to the marker's side of it (right when centred).
    static constexpr float kReticleMinAlpha = 0.2f;
    static ReticleClearance ClearOfReticle(engine::Vec2 marker, engine::Vec2 markerHalf, engine::Vec2 reticle,
                                           float reticleHalf);
    // The kill feed's weapon icon for a weapon's database id; other ids keep `previous`.
    static std::string KillIcon(int missileIndex, const std::string& previous);
};

// An alert that, once raised, stays up for `hold` seconds after its condition was
// last seen, so that a missile shaken off at once still shows its warning.
struct AlertHold {
    float hold = 1;  // the missile alert's check interval
    double lastSeen = -1e300;
    bool Step(bool condition, double now);
};

// The three blinking alerts' conditions and how often each was raised.
struct HudWarnings {
    static constexpr float kLowAltitude = 15.f;       // units above the ground
    static constexpr float kBoundaryFraction = 0.1f;  // of the half-size, inside the area's edge
    bool missile = false, altitude = false, boundary = false;
    int missileCount = 0, altitudeCount = 0, boundaryCount = 0;

    static bool LowAltitude(float heightAboveGround);
    // Within kBoundaryFraction of halfSize from the edge of the square area, or beyond it.
    static bool NearBoundary(const engine::Vec3& pos, float halfSize);
    // One frame: each alert shown or hidden; a count grows when its alert comes on.
    void Update(bool missileIncoming, float heightAboveGround, const engine::Vec3& pos, float halfSize);
};
