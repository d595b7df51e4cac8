#pragma once
// A render-world particle system that follows its object. The fields set the
// system when it is created; the controls below change it while it runs.
// Hiding the object hides the particles and stops the emission; showing it
// again resumes the emission when `playOnAwake` is set.
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/world/RenderComponent.h"

namespace engine {

class ParticleEmitter : public RenderComponent {
public:
    float rate = 10.f;  // particles per second
    float rateMultiplier = 1.f;
    float lifetime = 1.f;
    float lifetimeSpread = 0.f;  // lifetimes drawn in [lifetime, lifetime + spread]
    float speed = 5.f;
    float size = 1.f;
    float endSizeScale = 1.f;
    Color color;  // start colour; its alpha is the particles' opacity
    float coneAngle = 25.f;
    float shapeRadius = 0.f;
    float gravity = 0.f;
    bool worldSpace = true;
    bool looping = true;
    bool playOnAwake = true;
    int maxParticles = 500;
    std::string material;  // a MeshLibrary name; empty: the default additive look
    int layer = 0;

    // ---- controls (no effect before the object is created) ----
    void SetRate(float particlesPerSecond);
    float Rate() const;
    void SetRateMultiplier(float multiplier);
    float RateMultiplier() const;
    // Alpha of the start colour (the colour itself unchanged).
    void SetStartAlpha(float alpha);
    void SetStartColor(const Color& c);
    Color StartColor() const;
    void SetEmitting(bool on);
    bool Emitting() const;
    void Play();
    void Stop(bool clear = false);
    void Restart();

    ParticleSystem* System() const { return Attached() ? system_ : nullptr; }
    void Sync(RenderWorld& world) override;

protected:
    void CreateRenderObject(RenderWorld& world) override;
    void ReleaseRenderObject(RenderWorld& world) override;
    void SetVisible(bool visible) override;

private:
    ParticleSystem* system_ = nullptr;
};

}  // namespace engine
