/*
 * Turns world and screen positions, distances and warning conditions into values the HUD can draw
 * directly. Project chains ToScreen and ScreenToHud, while GoalArrow takes a screen point such as
 * ToScreen returns. The HudMath and RadarMapping functions keep no state; AlertHold and
 * HudWarnings remember earlier calls, so their results depend on being stepped in time order.
 */
#include "hud/HudMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/MathUtil.h"

RadarMapping RadarMapping::FromCorners(engine::Vec2 bottomLeft, engine::Vec2 topRight) {
    RadarMapping m;
    m.bottomLeft = bottomLeft;
    // The scale comes from the x extent alone and serves both axes, so the corner markers must
    // span a square.
    m.width = (topRight.x - bottomLeft.x) / kSquare;
    return m;
}

engine::Vec2 RadarMapping::Map(const engine::Vec3& world) const {
    const float half = kSquare * 0.5f;
    // With corners (-250, -250) and (250, 250) the width is 0.1, and world x 1000, z -500 lands at
    // (100, -50).
    return {bottomLeft.x + width * (world.x + half), bottomLeft.y + width * (world.z + half)};
}

float HudMath::SafeRatio(float a, float b) {
    // Written as !(b > 0) so that NaN is caught along with zero and negatives. The quotient is
    // tested again because a tiny b can overflow it.
    if (!(b > 0) || !std::isfinite(b) || !std::isfinite(a)) return 0;
    const float r = a / b;
    return std::isfinite(r) ? r : 0;
}

HudPoint HudMath::ScreenToHud(const engine::Vec3& screen, engine::Vec2 screenSize, engine::Vec2 hudHalf) {
    HudPoint out;
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y) || !std::isfinite(screen.z)) return out;
    // Pixel 1440 of 1920 is 0.75 of the width, so x becomes 0.5 * hudHalf.x.
    out.pos = {(2 * SafeRatio(screen.x, screenSize.x) - 1) * hudHalf.x,
               (2 * SafeRatio(screen.y, screenSize.y) - 1) * hudHalf.y};
    out.inFront = screen.z > 0 && screenSize.x > 0 && screenSize.y > 0;
    out.inside = out.inFront && std::abs(out.pos.x) <= hudHalf.x && std::abs(out.pos.y) <= hudHalf.y;
    return out;
}

engine::Vec3 HudMath::ToScreen(const engine::Vec3& camPos, const engine::Quat& camRot, float fovY,
                               engine::Vec2 screenSize, const engine::Vec3& world) {
    // The fallback aspect avoids dividing by a zero height, and the clamp keeps the field of view
    // away from 0 and 180 degrees, where the projection breaks down.
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 16.f / 9.f;
    const engine::Mat4 vp = engine::MatUtil::PerspectiveLH(std::clamp(fovY, 1.f, 179.f), aspect, 0.3f, 10000.f) *
                            engine::MatUtil::View(camPos, camRot);
    return engine::MatUtil::WorldToScreen(vp, world, screenSize.x, screenSize.y);
}

HudPoint HudMath::Project(const engine::Vec3& camPos, const engine::Quat& camRot, float fovY, engine::Vec2 screenSize,
                          engine::Vec2 hudHalf, const engine::Vec3& world) {
    return ScreenToHud(ToScreen(camPos, camRot, fovY, screenSize, world), screenSize, hudHalf);
}

GoalArrowPose HudMath::GoalArrow(const engine::Vec3& screen, engine::Vec2 screenSize) {
    GoalArrowPose out;
    const bool finite = std::isfinite(screen.x) && std::isfinite(screen.y) && std::isfinite(screen.z);
    const bool behind = !finite || screen.z <= 0;
    const float s = behind ? -1.f : 1.f;
    float e = finite ? s * (SafeRatio(screen.x, screenSize.x) - 0.5f) : 0.f;
    float d = finite ? s * (SafeRatio(screen.y, screenSize.y) - 0.5f) : 0.f;
    float r = std::sqrt(e * e + d * d);
    // Too short to give a direction. Non-finite input also arrives here, with both offsets at zero
    // and counted as behind.
    if (r < 1e-6f) {
        if (!behind) return out;  // the goal is straight ahead: nothing to point at
        e = 0, d = -1, r = 1;     // straight behind: point down, the way a turn starts
    }
    // Pulls far goals in to a quarter of the screen from the centre. A goal at fraction (0.9, 0.5)
    // has r = 0.4 and k = 0.625: the arrow sits at (0.75, 0.5) with opacity 0.6 and angle -90,
    // pointing right. Up to r = 0.25 a goal in front gives opacity 0.
    const float k = std::min(r, 0.25f) / r;
    out.fraction = {e * k + 0.5f, d * k + 0.5f};
    out.opacity = behind ? 1.f : std::clamp(4 * r - 1, 0.f, 1.f);
    out.angle = glm::degrees(std::atan2(-e, d));
    return out;
}

std::string HudMath::DistanceText(float worldKm) {
    char buf[32];
    if (!std::isfinite(worldKm) || worldKm < 0) worldKm = 0;
    // Rounding comes before printing because printf may round a tie down: 1.25 would print as 1.2,
    // but here it becomes 1.3.
    if (worldKm < 1) std::snprintf(buf, sizeof buf, "%.0fm", std::round(worldKm * 1000));
    else
        std::snprintf(buf, sizeof buf, "%.1fkm",
                      std::round(worldKm * 10) / 10);  // halves round up, as players read them
    return buf;
}

ReticleClearance HudMath::ClearOfReticle(engine::Vec2 marker, engine::Vec2 markerHalf, engine::Vec2 reticle,
                                         float reticleHalf) {
    ReticleClearance out;
    const engine::Vec2 d = marker - reticle;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !(reticleHalf > 0)) return out;
    const float reachX = std::max(markerHalf.x, 0.f) + reticleHalf, reachY = std::max(markerHalf.y, 0.f) + reticleHalf;
    const float ax = std::abs(d.x), ay = std::abs(d.y);
    if (ax >= reachX || ay >= reachY) return out;
    // The deeper of the two overlaps decides: 0 at the boxes' edge, 1 at the same centre.
    const float depth = std::min(1 - ax / reachX, 1 - ay / reachY);
    // With reaches of 50 and an offset of (10, 0) the overlaps are 0.8 and 1, so depth is 0.8 and
    // alpha 1 - 0.8 * 0.8 = 0.36. The labels shift by 40, to the full reach.
    out.alpha = 1 - (1 - kReticleMinAlpha) * std::clamp(depth, 0.f, 1.f);
    const float side = d.x < 0 ? -1.f : 1.f;
    out.textShift.x = side * (reachX - ax);
    return out;
}

std::string HudMath::KillIcon(int missileIndex, const std::string& previous) {
    if (missileIndex < 0) return "none";
    if (missileIndex <= 4) return "icon Turret";
    if (missileIndex <= 9) return "icon Missile";
    if (missileIndex <= 14) return "icon Missile 4";
    return previous;
}

bool AlertHold::Step(bool condition, double now) {
    if (condition) lastSeen = now;
    // The initial lastSeen lies so far back that the alert starts down. A clock running behind
    // lastSeen does not hold it up.
    return condition || (std::isfinite(now) && now >= lastSeen && now - lastSeen < hold);
}

bool HudWarnings::LowAltitude(float heightAboveGround) {
    return std::isfinite(heightAboveGround) && heightAboveGround < kLowAltitude;
}

bool HudWarnings::NearBoundary(const engine::Vec3& pos, float halfSize) {
    if (!(halfSize > 0)) return false;
    // A half-size of 1000 warns beyond 900 on x or z; height plays no part.
    const float edge = halfSize * (1 - kBoundaryFraction);
    return std::abs(pos.x) > edge || std::abs(pos.z) > edge;
}

void HudWarnings::Update(bool missileIncoming, float heightAboveGround, const engine::Vec3& pos, float halfSize) {
    auto step = [](bool& on, int& count, bool now) {
        // Counts only the change from off to on: true, true, false, true adds two.
        if (now && !on) ++count;
        on = now;
    };
    step(missile, missileCount, missileIncoming);
    step(altitude, altitudeCount, LowAltitude(heightAboveGround));
    step(boundary, boundaryCount, NearBoundary(pos, halfSize));
}
