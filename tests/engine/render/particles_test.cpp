/*
 * Checks how a particle system creates, ages, moves and removes particles as Update is called with
 * chosen time steps. Most tests make particles that outlive the run, so the particle count equals
 * the number emitted by rate, bursts or direct Emit calls. Other tests run systems through a
 * RenderWorld, which passes on the quality level and picks scaled or unscaled time for each
 * system. The last ones look at single particles to check simulation space, gravity and where
 * particles start.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderWorld.h"

using namespace engine;

namespace {
// A system whose particles outlive the test, so counts are what was emitted.
ParticleSystem LongLived(float rate) {
    ParticleSystem ps;
    ps.emissionRate = rate;
    ps.startLifetime = 100.f;
    // The cycle is as long as the lifetime, so short runs never wrap and a burst at time 0 fires
    // only once.
    ps.duration = 100.f;
    return ps;
}

void Simulate(ParticleSystem& ps, float seconds, float dt) {
    // The small slack stops rounding in t from adding an extra step: 1 second at 0.25 must be
    // exactly 4 updates. dt has to be above zero or the loop would not end.
    for (float t = 0.f; t < seconds - 1e-6f; t += dt) ps.Update(dt);
}
}  // namespace

TEST(ParticleSystemTest, EmissionFollowsRateTimesMultiplier) {
    struct Case {
        float rate, multiplier, seconds, dt;
        std::size_t expected;
    } cases[] = {
        {10.f, 1.f, 1.f, 0.25f, 10}, {10.f, 2.f, 1.f, 0.25f, 20}, {10.f, 0.5f, 2.f, 0.125f, 10},
        {30.f, 1.f, 2.f, 0.5f, 60},  {10.f, 0.f, 3.f, 0.25f, 0},  {4.f, 1.f, 1.f, 0.125f, 4},
    };
    // The steps are powers of two, so the time adds up exactly. At rate 10 and dt 0.25 each step
    // is worth 2.5 particles, and only by carrying the half over do 4 steps give 10.
    for (const Case& c : cases) {
        ParticleSystem ps = LongLived(c.rate);
        ps.rateMultiplier = c.multiplier;
        Simulate(ps, c.seconds, c.dt);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << c.rate << " x " << c.multiplier << " for " << c.seconds;
    }
}

TEST(ParticleSystemTest, FractionalRatesCarryOverBetweenSteps) {
    ParticleSystem ps = LongLived(3.f);
    // Each step is worth 3/64 of a particle, so dropping the remainder would never emit anything;
    // kept, 64 steps add up to exactly 3.
    for (int i = 0; i < 64; ++i) ps.Update(1.f / 64.f);  // 3 per second in 64 small steps
    EXPECT_EQ(ps.ParticleCount(), 3u);
}

TEST(ParticleSystemTest, ParticlesDieAfterTheirLifetime) {
    ParticleSystem ps;
    ps.emissionRate = 0.f;
    ps.startLifetime = 1.f;
    ps.Emit(7);
    ps.Update(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 7u);
    // The age is now 0.5 + 0.5 = 1, equal to the lifetime, and reaching it is enough to die.
    ps.Update(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
}

TEST(ParticleSystemTest, EmissionOffStopAndClear) {
    ParticleSystem ps = LongLived(10.f);
    ps.emissionEnabled = false;
    Simulate(ps, 1.f, 0.25f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    // Time spent with emission off builds up no backlog: the next second gives 10 particles, not
    // 20.
    ps.emissionEnabled = true;
    Simulate(ps, 1.f, 0.25f);
    EXPECT_EQ(ps.ParticleCount(), 10u);
    ps.Stop();
    Simulate(ps, 1.f, 0.25f);
    EXPECT_EQ(ps.ParticleCount(), 10u);  // no more, the old ones live on
    EXPECT_TRUE(ps.IsAlive());
    EXPECT_FALSE(ps.IsPlaying());
    ps.Clear();
    EXPECT_FALSE(ps.IsAlive());
    // Play lifts the earlier Stop, and half a second at 10 per second gives 5.
    ps.Play();
    Simulate(ps, 0.5f, 0.25f);
    EXPECT_EQ(ps.ParticleCount(), 5u);
}

TEST(ParticleSystemTest, RestartGivesTheSameCountWhateverHappenedBefore) {
    // A paused game steps with dt 0; a sped-up one with bigger steps. After a
    // restart the system must behave as a fresh one.
    ParticleSystem fresh = LongLived(10.f);
    fresh.bursts.push_back({0.f, 5});
    // One second gives 10 particles by rate plus the burst of 5, the 15 that every restarted
    // system must match.
    Simulate(fresh, 1.f, 0.25f);

    for (float before : {0.f, 0.37f, 3.f}) {
        ParticleSystem ps = LongLived(10.f);
        ps.bursts.push_back({0.f, 5});
        ps.Update(0.f);  // time scale 0: nothing happens
        // The burst at time 0 has to wait as well: a step of zero length must not fire it.
        EXPECT_EQ(ps.ParticleCount(), 0u);
        if (before > 0.f) ps.Update(before);
        // By now a nonzero step has already used up the burst at time 0. Restart must arm it
        // again, or the run below would end with 10 particles, not 15.
        ps.Restart();
        EXPECT_EQ(ps.ParticleCount(), 0u);
        EXPECT_FLOAT_EQ(ps.Time(), 0.f);
        Simulate(ps, 1.f, 0.25f);
        EXPECT_EQ(ps.ParticleCount(), fresh.ParticleCount()) << "after " << before << " s";
    }
    EXPECT_EQ(fresh.ParticleCount(), 15u);
}

TEST(ParticleSystemTest, BurstsFireOncePerCycle) {
    ParticleSystem ps;
    ps.emissionRate = 0.f;
    ps.startLifetime = 100.f;
    ps.duration = 1.f;
    ps.bursts = {{0.f, 10}, {0.5f, 3}};
    ps.Update(0.25f);
    EXPECT_EQ(ps.ParticleCount(), 10u);
    // Time moves from 0.25 to 0.75 and passes the burst at 0.5, while the one at 0 must not fire
    // again in the same cycle.
    ps.Update(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 13u);
    ps.Update(0.5f);  // wraps: the next cycle's burst at 0 fires
    EXPECT_EQ(ps.ParticleCount(), 23u);
    ps.looping = false;
    // Time stands at 0.25 in the second cycle. With looping off, the 3 second step may only run to
    // the cycle's end at 1, so it adds the 3 of the 0.5 burst and no further cycles.
    ps.Update(3.f);  // finishes this cycle (its 0.5 burst), then stops
    EXPECT_EQ(ps.ParticleCount(), 26u);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST(ParticleSystemTest, CapsAndQualityLimits) {
    ParticleSystem ps = LongLived(1000.f);
    ps.maxParticles = 50;
    // The first step alone would emit 250, so the cap of 50 holds from there on.
    Simulate(ps, 1.f, 0.25f);
    EXPECT_EQ(ps.ParticleCount(), 50u);

    RenderWorld world;
    ParticleSystem* low = world.CreateParticleSystem();
    low->emissionRate = 100.f;
    low->startLifetime = 100.f;
    low->duration = 100.f;
    world.SetQualityLevel(0);
    for (int i = 0; i < 4; ++i) world.Update(0.25f, 0.25f);
    // Four steps make one second, so the count is the rate of 100 scaled by the quality level's
    // particleRate, cut to a whole number.
    EXPECT_EQ(low->ParticleCount(), static_cast<std::size_t>(100 * QualityFor(0).particleRate));
}

TEST(ParticleSystemTest, WorldUpdateUsesScaledOrUnscaledTime) {
    RenderWorld world;
    ParticleSystem* game = world.CreateParticleSystem();
    ParticleSystem* menu = world.CreateParticleSystem();
    for (ParticleSystem* p : {game, menu}) {
        p->emissionRate = 10.f;
        p->startLifetime = 100.f;
        p->duration = 100.f;
    }
    menu->useUnscaledTime = true;
    // Update takes scaled time first, then unscaled: the game system sees 0 seconds and the menu
    // system 4 * 0.25 = 1 second, hence 10 particles.
    for (int i = 0; i < 4; ++i) world.Update(0.f, 0.25f);  // paused
    EXPECT_EQ(game->ParticleCount(), 0u);
    EXPECT_EQ(menu->ParticleCount(), 10u);
}

TEST(ParticleSystemTest, SpaceStartColourAndGravity) {
    ParticleSystem ps;
    ps.emissionRate = 0.f;
    ps.startSpeed = 0.f;
    ps.startLifetime = 10.f;
    ps.startColor = Color(1.f, 0.5f, 0.f, 0.25f);
    ps.endTint = Color(1, 1, 1, 1);
    ps.position = Vec3(10, 0, 0);
    ps.space = SimulationSpace::Local;
    ps.Emit(1);
    // Particle 0 is emitted in local space and particle 1 in world space. Below, space is set to
    // match each particle before its position is read.
    ps.space = SimulationSpace::World;
    ps.Emit(1);
    ps.position = Vec3(20, 0, 0);  // the emitter moves on
    EXPECT_NEAR(ps.WorldPosition(ps.Particles()[1]).x, 10.f, 1e-5f);  // world particle stays
    ps.space = SimulationSpace::Local;
    EXPECT_NEAR(ps.WorldPosition(ps.Particles()[0]).x, 20.f, 1e-5f);  // local one follows
    EXPECT_FLOAT_EQ(ps.CurrentColor(ps.Particles()[0]).a, 0.25f);

    ParticleSystem falling;
    falling.emissionRate = 0.f;
    falling.startSpeed = 0.f;
    falling.startLifetime = 10.f;
    falling.gravityModifier = 1.f;
    falling.space = SimulationSpace::World;
    falling.rotation = Quat(glm::radians(Vec3(0.f, 0.f, 180.f)));  // upside down: still falls down
    falling.Emit(1);
    falling.Update(1.f);
    // Velocity is updated before position, so a single 1 second step moves the particle the full
    // 9.81, not the 4.905 of the exact formula.
    EXPECT_NEAR(falling.Particles()[0].position.y, -9.81f, 1e-3f);
    falling.space = SimulationSpace::Local;
    falling.Clear();
    falling.Emit(1);
    falling.Update(1.f);
    // Local positions turn with the emitter, so gravity must be turned into its frame first;
    // otherwise the half turn would send the particle up to +9.81.
    EXPECT_NEAR(falling.WorldPosition(falling.Particles()[0]).y, -9.81f, 1e-3f);
}

TEST(ParticleSystemTest, ShapeSphereFillsAVolumeEvenWithANarrowCone) {
    // Rain: a narrow cone downwards from a wide sphere must not start every
    // drop on the cone's axis.
    ParticleSystem ps = LongLived(0.f);
    ps.coneAngle = 2.f;
    ps.shapeRadius = 20.f;
    // With no speed and no Update, the positions read below are exactly where the particles
    // started.
    ps.startSpeed = 0.f;
    ps.Emit(400);
    float maxSide = 0.f, maxBack = 0.f;
    for (const Particle& p : ps.Particles()) {
        EXPECT_LE(glm::length(p.position), 20.f + 1e-3f);
        // The cone's axis is z, so this is the distance from the axis. Starting points kept inside
        // a 2 degree cone of length 20 would stay within about 0.7 of it.
        maxSide = std::max(maxSide, std::hypot(p.position.x, p.position.y));
        maxBack = std::max(maxBack, -p.position.z);
    }
    EXPECT_GT(maxSide, 10.f) << "spread across the cone's axis";
    EXPECT_GT(maxBack, 10.f) << "and behind the emitter too";
}
