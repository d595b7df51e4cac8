#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/MathUtil.h"
#include "hud/HudMath.h"

namespace {
const engine::Vec2 kScreen{1280, 720}, kHalf{640, 360};

// A camera at the origin looking along +z, 60 degrees of vertical view.
HudPoint Seen(const engine::Vec3& world) {
    return HudMath::Project({0, 0, 0}, engine::Quat(1, 0, 0, 0), 60, kScreen, kHalf, world);
}
}  // namespace

TEST(HudPlacement, WorldPointsLandWhereTheCameraSeesThem) {
    const float t = std::tan(glm::radians(30.f));  // half the view's height at distance 1
    const float aspect = kScreen.x / kScreen.y;
    struct Case {
        engine::Vec3 world;
        engine::Vec2 hud;
        bool inside;
    } cases[] = {
        {{0, 0, 100}, {0, 0}, true},
        {{0, 100 * t, 100}, {0, 360}, true},                   // top edge
        {{0, -50 * t, 100}, {0, -180}, true},                  // half way down
        {{100 * t * aspect, 0, 100}, {640, 0}, true},          // right edge
        {{-50 * t * aspect, 50 * t, 100}, {-320, 180}, true},  // upper left quarter
        {{300 * t * aspect, 0, 100}, {1920, 0}, false},        // beyond the right edge
    };
    for (const auto& c : cases) {
        const HudPoint p = Seen(c.world);
        EXPECT_NEAR(p.pos.x, c.hud.x, 0.5f) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(p.pos.y, c.hud.y, 0.5f) << c.world.x << "," << c.world.y;
        EXPECT_EQ(p.inside, c.inside) << c.world.x;
        EXPECT_TRUE(p.inFront);
    }
}

TEST(HudPlacement, BehindTheCameraIsNeverInside) {
    for (const engine::Vec3& w : {engine::Vec3(0, 0, -100), engine::Vec3(5, 2, -0.5f), engine::Vec3(0, 0, 0)}) {
        const HudPoint p = Seen(w);
        EXPECT_FALSE(p.inside) << w.z;
        EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
    }
}

TEST(HudPlacement, AZeroScreenGivesNoNaN) {
    const HudPoint p = HudMath::ScreenToHud({10, 10, 5}, {0, 0}, kHalf);
    EXPECT_FALSE(p.inside);
    EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
    EXPECT_EQ(HudMath::SafeRatio(1, 0), 0);
    EXPECT_EQ(HudMath::SafeRatio(1, -2), 0);
    EXPECT_EQ(HudMath::SafeRatio(NAN, 2), 0);
    EXPECT_EQ(HudMath::SafeRatio(3, INFINITY), 0);
    EXPECT_FLOAT_EQ(HudMath::SafeRatio(3, 2), 1.5f);
}

TEST(GoalArrow, PointsTowardTheGoalOnEverySide) {
    // Screen points (pixels, y up) and the direction the arrow must take from the centre.
    struct Case {
        engine::Vec3 screen;
        engine::Vec2 dir;
        float angle;
    } cases[] = {
        {{1280, 360, 10}, {1, 0}, -90},   // right
        {{0, 360, 10}, {-1, 0}, 90},      // left
        {{640, 720, 10}, {0, 1}, 0},      // up
        {{640, 0, 10}, {0, -1}, 180},     // down
        {{1280, 360, -10}, {-1, 0}, 90},  // behind, seen mirrored on the right: the goal is to the left
        {{0, 360, -10}, {1, 0}, -90},     // behind, mirrored left: to the right
        {{640, 720, -10}, {0, -1}, 180},  // behind, mirrored up
    };
    for (const auto& c : cases) {
        const GoalArrowPose a = HudMath::GoalArrow(c.screen, kScreen);
        const engine::Vec2 from = a.fraction - engine::Vec2(0.5f, 0.5f);
        EXPECT_NEAR(glm::length(from), 0.25f, 1e-4f) << c.screen.x << "," << c.screen.z;
        EXPECT_GT(glm::dot(glm::normalize(from), c.dir), 0.999f) << c.screen.x << "," << c.screen.z;
        EXPECT_NEAR(std::remainder(a.angle - c.angle, 360.f), 0, 1e-3f) << c.screen.x << "," << c.screen.z;
        EXPECT_FLOAT_EQ(a.opacity, 1);
    }
}

TEST(GoalArrow, FadesNearTheCentreAndNeverGivesNaN) {
    const GoalArrowPose centre = HudMath::GoalArrow({640, 360, 10}, kScreen);  // r = 0 in front
    EXPECT_EQ(centre.opacity, 0);
    EXPECT_FLOAT_EQ(centre.fraction.x, 0.5f);
    const GoalArrowPose behind = HudMath::GoalArrow({640, 360, -10}, kScreen);  // r = 0 straight behind
    EXPECT_EQ(behind.opacity, 1);
    EXPECT_NEAR(behind.fraction.y, 0.25f, 1e-6f);
    const GoalArrowPose near = HudMath::GoalArrow({640 + 0.125f * 1280, 360, 10}, kScreen);  // r = 0.125
    EXPECT_NEAR(near.opacity, 0, 1e-5f);
    EXPECT_NEAR(near.fraction.x, 0.625f, 1e-5f);  // inside the ring: on the goal itself
    const GoalArrowPose mid = HudMath::GoalArrow({640 + 0.375f * 1280, 360, 10}, kScreen);
    EXPECT_NEAR(mid.opacity, 0.5f, 1e-5f);
    for (const engine::Vec3& s : {engine::Vec3(NAN, 1, 1), engine::Vec3(INFINITY, 0, 1)}) {
        const GoalArrowPose bad = HudMath::GoalArrow(s, kScreen);
        EXPECT_TRUE(std::isfinite(bad.fraction.x) && std::isfinite(bad.fraction.y) && std::isfinite(bad.opacity));
    }
    const GoalArrowPose zero = HudMath::GoalArrow({10, 10, 10}, {0, 0});
    EXPECT_TRUE(std::isfinite(zero.fraction.x) && std::isfinite(zero.opacity));
}

TEST(HudTexts, DistanceInMetresBelowOneKilometre) {
    EXPECT_EQ(HudMath::DistanceText(0.8f), "800m");
    EXPECT_EQ(HudMath::DistanceText(1.25f), "1.3km");
    EXPECT_EQ(HudMath::DistanceText(0.9996f), "1000m");
    EXPECT_EQ(HudMath::DistanceText(0), "0m");
    EXPECT_EQ(HudMath::DistanceText(NAN), "0m");
    EXPECT_EQ(HudMath::DistanceText(-3), "0m");
}

TEST(HudTexts, KillIconByWeaponId) {
    const struct {
        int id;
        const char* icon;
    } cases[] = {{-1, "none"},        {0, "icon Turret"},     {4, "icon Turret"},     {5, "icon Missile"},
                 {9, "icon Missile"}, {10, "icon Missile 4"}, {14, "icon Missile 4"}, {15, "prev"}};
    for (const auto& c : cases) EXPECT_EQ(HudMath::KillIcon(c.id, "prev"), c.icon) << c.id;
}

TEST(HudWarningsTest, RaisedAtTheirThresholdsAndCountedOncePerRaise) {
    EXPECT_FALSE(HudWarnings::LowAltitude(15.f));
    EXPECT_TRUE(HudWarnings::LowAltitude(14.99f));
    EXPECT_TRUE(HudWarnings::LowAltitude(-3.f));  // below the ground
    EXPECT_FALSE(HudWarnings::LowAltitude(NAN));
    EXPECT_FALSE(HudWarnings::NearBoundary({2250, 0, 0}, 2500));
    EXPECT_TRUE(HudWarnings::NearBoundary({2250.5f, 0, 0}, 2500));
    EXPECT_TRUE(HudWarnings::NearBoundary({0, 0, -2400}, 2500));
    EXPECT_TRUE(HudWarnings::NearBoundary({9000, 0, 0}, 2500));
    EXPECT_FALSE(HudWarnings::NearBoundary({9000, 0, 0}, 0));  // no area: no edge

    HudWarnings w;
    const engine::Vec3 mid{0, 300, 0}, edge{2400, 300, 0};
    w.Update(false, 300, mid, 2500);
    EXPECT_FALSE(w.missile || w.altitude || w.boundary);
    w.Update(true, 10, edge, 2500);
    w.Update(true, 10, edge, 2500);  // still on: not a new raise
    EXPECT_TRUE(w.missile && w.altitude && w.boundary);
    w.Update(false, 300, mid, 2500);
    EXPECT_FALSE(w.missile || w.altitude || w.boundary);
    w.Update(true, 300, mid, 2500);
    EXPECT_EQ(w.missileCount, 2);
    EXPECT_EQ(w.altitudeCount, 1);
    EXPECT_EQ(w.boundaryCount, 1);
}

TEST(RadarMappingTest, TheLevelsCornersLandOnThePicturesCorners) {
    const RadarMapping m = RadarMapping::FromCorners({-340, -340}, {340, 340});
    EXPECT_FLOAT_EQ(m.width, 680.f / 5000.f);
    const struct {
        engine::Vec3 world;
        engine::Vec2 map;
    } cases[] = {
        {{-2500, 0, -2500}, {-340, -340}},
        {{2500, 50, -2500}, {340, -340}},
        {{-2500, 900, 2500}, {-340, 340}},
        {{2500, 0, 2500}, {340, 340}},
        {{0, 0, 0}, {0, 0}},
        {{5000, 0, 0}, {680, 0}},  // no clamping
    };
    for (const auto& c : cases) {
        const engine::Vec2 p = m.Map(c.world);
        EXPECT_NEAR(p.x, c.map.x, 1e-3f) << c.world.x << "," << c.world.z;
        EXPECT_NEAR(p.y, c.map.y, 1e-3f) << c.world.x << "," << c.world.z;
    }
    // Corners that are not centred on the map's origin.
    const RadarMapping off = RadarMapping::FromCorners({10, 20}, {110, 120});
    EXPECT_NEAR(off.Map({2500, 0, 2500}).x, 110, 1e-4f);
    EXPECT_NEAR(off.Map({-2500, 0, -2500}).y, 20, 1e-4f);
}

TEST(ReticleClearanceTest, MarkersFadeOverTheReticleAndTheirTextsStepAside) {
    // A marker box of half-size 36 over a reticle of half-size 32: they touch below 68 units apart.
    const engine::Vec2 half{36, 36};
    struct Case {
        engine::Vec2 marker, reticle;
        float alpha, shiftX;
    } cases[] = {
        {{0, 0}, {0, 0}, HudMath::kReticleMinAlpha, 68},  // dead centre: faintest, texts to the right
        {{-34, 0}, {0, 0}, 0.6f, -34},                    // half way in from the left: texts to the left
        {{20, 60}, {0, 0}, 0.906f, 48},                   // barely touching above: the shallow overlap decides
        {{68, 0}, {0, 0}, 1, 0},                          // edges meet: clear
        {{0, -200}, {0, 0}, 1, 0},                        // far below
        {{110, 40}, {100, 40}, 0.318f, 58},               // the turret reticle away from the centre
    };
    for (const auto& c : cases) {
        const ReticleClearance r = HudMath::ClearOfReticle(c.marker, half, c.reticle, 32);
        EXPECT_NEAR(r.alpha, c.alpha, 0.01f) << c.marker.x << "," << c.marker.y;
        EXPECT_NEAR(r.textShift.x, c.shiftX, 0.01f) << c.marker.x << "," << c.marker.y;
        EXPECT_EQ(r.textShift.y, 0) << c.marker.x << "," << c.marker.y;
        // Wherever the texts go, their centre ends up clear of the reticle sideways or was already.
        const float after = std::abs(c.marker.x + r.textShift.x - c.reticle.x);
        EXPECT_TRUE(after >= 68 - 0.01f || std::abs(c.marker.y - c.reticle.y) >= 68) << c.marker.x;
    }
}

TEST(ReticleClearanceTest, BadInputLeavesTheMarkerAsItIs) {
    for (const engine::Vec2 m : {engine::Vec2(NAN, 0), engine::Vec2(0, INFINITY)}) {
        const ReticleClearance r = HudMath::ClearOfReticle(m, {36, 36}, {0, 0}, 32);
        EXPECT_EQ(r.alpha, 1);
        EXPECT_EQ(r.textShift.x, 0);
    }
    EXPECT_EQ(HudMath::ClearOfReticle({0, 0}, {36, 36}, {0, 0}, 0).alpha, 1);  // no reticle to keep off
}

TEST(AlertHoldTest, AMissileShakenOffAtOnceStillShowsItsWarningForTheHold) {
    // One run of frames: (missile aimed at the player, time) -> alert shown.
    struct Step {
        bool incoming;
        double now;
        bool shown;
    } steps[] = {
        {false, 0.0, false},                        // nothing yet
        {true, 1.0, true},                          // launched
        {false, 1.02, true},                        // flared in the next step: still shown
        {false, 1.99, true},                        // just inside the hold
        {false, 2.0, false},                        // the hold is over
        {true, 5.0, true},                          // a second missile
        {true, 7.0, true},                          // tracking for two seconds
        {false, 7.5, true},                         // held from its last sighting, not its launch
        {false, 8.01, false}, {false, 3.0, false},  // a clock that went back (a new mission) shows nothing old
        {false, NAN, false},
    };
    AlertHold h;
    for (const auto& s : steps) EXPECT_EQ(h.Step(s.incoming, s.now), s.shown) << s.now;
}
