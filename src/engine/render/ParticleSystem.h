#pragma once
// A CPU-simulated particle system drawn as camera-facing quads. The owner
// moves it (position/rotation) and steps it with Update(dt); the render world
// steps every system it holds with scaled (or unscaled) time.
#include <cstdint>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"

namespace engine {

enum class SimulationSpace { Local, World };

struct FloatRange {
    float min = 1.f, max = 1.f;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0.f;  // seconds into the cycle
    int count = 10;
};

struct Particle {
    Vec3 position{0.f};  // local or world, by the system's space
    Vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;
    Color color;
};

class ParticleSystem {
public:
    // The transform of the emitter.
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};

    float duration = 5.f;  // one cycle; bursts repeat each cycle when looping
    bool looping = true;
    FloatRange startLifetime{1.f};
    FloatRange startSpeed{5.f};
    FloatRange startSize{1.f};
    Color startColor;       // its alpha is the particles' opacity
    Color endTint{1.f, 1.f, 1.f, 0.f};  // multiplies startColor at the end of a life
    float endSizeScale = 1.f;
    float gravityModifier = 0.f;  // times 9.81 down
    SimulationSpace space = SimulationSpace::Local;
    float coneAngle = 25.f;   // emission directions around the emitter's +z, degrees
    float shapeRadius = 0.f;  // particles start inside this sphere
    float emissionRate = 10.f;     // particles per second
    float rateMultiplier = 1.f;
    bool emissionEnabled = true;   // the emission module's on/off
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    bool useUnscaledTime = false;

    MaterialPtr material;  // null: the default additive particle material
    int layer = 0;
    bool visible = true;   // the renderer's on/off (simulation goes on)

    ParticleSystem();

    void Play();
    // Stops emitting; particles alive finish their lives unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Back to time zero and playing, with nothing alive: the same result
    // whatever had happened before.
    void Restart();
    // Emits n particles at once (outside the rate and bursts).
    void Emit(int count);
    void Update(float dt);
    // The quality level's share of the emission rate and its cap.
    void SetQualityLimits(float rateScale, int particleCap);

    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    float Time() const { return time_; }
    std::size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    Mat4 Model() const;
    // A particle's world position, its colour and size now.
    Vec3 WorldPosition(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;
    void SetSeed(std::uint32_t seed) { rng_ = seed ? seed : 1u; }

private:
    float Random01();
    float Pick(const FloatRange& r) { return r.min + (r.max - r.min) * Random01(); }
    void EmitBursts(float from, float to);

    std::vector<Particle> particles_;
    float time_ = 0.f;
    float accumulator_ = 0.f;
    bool playing_ = true;
    float qualityRate_ = 1.f;
    int qualityCap_ = 1 << 30;
    std::uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace engine
