/*
 * Simulates particles on the CPU, from birth in Emit to removal in Update. Update first ages and
 * moves the living, then, while playing, emits by rate and fires the bursts whose time was passed.
 * Particles are stored in the emitter's space or the world's, and WorldPosition hides the
 * difference from the caller. Colour and size over a life are worked out on request from the age
 * and never stored.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ParticleSystem::ParticleSystem() {
    // Shared by all systems, so each new one starts from the next seed, in order of construction.
    static std::uint32_t seeds = 12345u;
    seeds = seeds * 1664525u + 1013904223u;
    SetSeed(seeds);
}

void ParticleSystem::Play() { playing_ = true; }

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Restart() {
    particles_.clear();
    time_ = 0.f;
    accumulator_ = 0.f;
    playing_ = true;
}

void ParticleSystem::SetQualityLimits(float rateScale, int particleCap) {
    qualityRate_ = std::max(rateScale, 0.f);
    qualityCap_ = std::max(particleCap, 0);
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and each system has its own sequence.
    rng_ ^= rng_ << 13;
    // These steps never turn a nonzero state into zero, and SetSeed replaces a zero seed, at which
    // the sequence would stick.
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The upper 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return static_cast<float>(rng_ >> 8) / 16777216.f;
}

Mat4 ParticleSystem::Model() const {
    // Read from the right: scale, then rotate, then move.
    return glm::scale(glm::translate(Mat4(1.f), position) * glm::mat4_cast(glm::normalize(rotation)), scale);
}

void ParticleSystem::Emit(int count) {
    int cap = std::min(maxParticles, qualityCap_);
    // Trims the request to the room left: with a cap of 1000 and 990 alive, 50 become 10. If the
    // cap was lowered below the living count this goes negative and nothing is emitted.
    count = std::min(count, cap - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    Mat4 model = Model();
    // Measured from the axis, so 180 degrees covers the full sphere of directions.
    float cone = glm::radians(std::clamp(coneAngle, 0.f, 180.f));
    for (int i = 0; i < count; ++i) {
        // A direction inside the cone around +z, uniform over its cap.
        float cosT = 1.f - Random01() * (1.f - std::cos(cone));
        float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
        float phi = Random01() * glm::two_pi<float>();
        Vec3 dir(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
        Vec3 start(0.f);
        if (shapeRadius > 0.f) {
            // A point anywhere in the sphere, not only along the emission cone
            // (a narrow cone would otherwise start every particle on one line).
            float cz = 2.f * Random01() - 1.f, a = Random01() * glm::two_pi<float>();
            float rr = std::sqrt(std::max(0.f, 1.f - cz * cz));
            // The cube root evens out the density, since volume grows with the cube of the radius:
            // a draw of 0.5 lands at 0.79 of it.
            start = Vec3(rr * std::cos(a), rr * std::sin(a), cz) * (shapeRadius * std::cbrt(Random01()));
        }
        Particle p;
        p.velocity = dir * Pick(startSpeed);
        p.position = start;
        if (space == SimulationSpace::World) {
            // Position takes w 1 and velocity w 0, so the emitter's translation does not leak into
            // the speed. From here on the particle no longer follows the emitter.
            p.position = Vec3(model * Vec4(start, 1.f));
            p.velocity = Vec3(model * Vec4(p.velocity, 0.f));
        }
        // Keeps the divisions by lifetime in CurrentColor and CurrentSize away from zero.
        p.lifetime = std::max(Pick(startLifetime), 1e-3f);
        p.size = Pick(startSize);
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitBursts(float from, float to) {
    // The end is excluded, so a burst on the border of two steps fires in the later one and not
    // twice.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
}

void ParticleSystem::Update(float dt) {
    if (!(dt > 0.f)) return;
    Vec3 gravity(0.f, -9.81f * gravityModifier, 0.f);
    if (space == SimulationSpace::Local) {
        // Gravity pulls down in the world, whatever way the emitter faces.
        gravity = glm::inverse(glm::normalize(rotation)) * gravity;
    }
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Comes after the movement, so particles alive at a Stop finish their lives.
    if (!playing_) return;
    float cycle = std::max(duration, 1e-3f);
    float from = time_;
    time_ += dt;
    if (emissionEnabled) {
        accumulator_ += emissionRate * rateMultiplier * qualityRate_ * dt;
        // The fraction is carried over: at 10 per second and a step of 0.25, 2.5 emits 2 and
        // leaves 0.5, and the next step emits 3.
        int n = static_cast<int>(std::floor(accumulator_));
        accumulator_ -= static_cast<float>(n);
        Emit(n);
    }
    // Bursts fire when the cycle time passes them, once per cycle.
    while (time_ >= cycle) {
        // A step may cross the end of a cycle: from 4.8 to 5.3 with duration 5, it fires [4.8, 5)
        // here and [0, 0.3) after the loop.
        EmitBursts(from, cycle);
        if (!looping) {
            time_ = cycle;
            playing_ = false;
            return;
        }
        time_ -= cycle;
        from = 0.f;
    }
    EmitBursts(from, time_);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (space == SimulationSpace::World) return p.position;
    return Vec3(Model() * Vec4(p.position, 1.f));
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    return Color(p.color.r * lerp(1.f, endTint.r), p.color.g * lerp(1.f, endTint.g),
                 p.color.b * lerp(1.f, endTint.b), p.color.a * lerp(1.f, endTint.a));
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    // Size 2 with endSizeScale 0.5 is 1.5 at half life.
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    return p.size * (1.f + (endSizeScale - 1.f) * t);
}

}  // namespace engine
