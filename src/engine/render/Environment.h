#pragma once
// Scene-wide render settings: the sun, ambient light, fog, sky and quality.
#include <array>

#include <memory>

#include "engine/base/MathTypes.h"
#include "engine/render/Texture.h"

namespace engine {

class Material;

struct DirectionalLight {
    Color color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    Quat rotation{1.f, 0.f, 0.f, 0.f};  // the light travels along rotation * +z
    bool enabled = true;
    Vec3 Direction() const { return glm::normalize(rotation * Vec3(0.f, 0.f, 1.f)); }
};

// A light that fades out at `range` (weapon flashes, explosions, building and
// car lights). Each lit surface takes the four that reach it most.
struct PointLight {
    Vec3 position{0.f};
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
    float range = 10.f;
    bool enabled = true;
    // Its strength at a distance: intensity x (1 - d / range)^2, 0 beyond range.
    float Attenuation(float distance) const;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct Fog {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1.f};
    float density = 0.01f;
    float start = 0.f;
    float end = 300.f;
    // How much of the surface colour is left at a distance: 1 near, 0 fully fogged.
    float Factor(float distance) const;
};

enum class SkyMode { Gradient, Cubemap };

struct Skybox {
    SkyMode mode = SkyMode::Gradient;
    Color top{0.18f, 0.38f, 0.72f, 1.f};
    Color horizon{0.72f, 0.82f, 0.92f, 1.f};
    Color bottom{0.35f, 0.38f, 0.4f, 1.f};
    float sunSize = 0.04f;  // 0 hides the sun disc
    // +x, -x, +y, -y, +z, -z; used when mode is Cubemap and all six are set.
    std::array<TexturePtr, 6> faces{};
    // A sky material (a weather's sky): drawn over the whole background with its
    // own shader and values; the built-in sky shader reads "_SkyTop",
    // "_SkyHorizon", "_SkyBottom" and "_SunSize" from it. Null: the settings above.
    std::shared_ptr<Material> material;
    // The sky colour seen along a direction (what the gradient shader draws).
    Color Sample(const Vec3& direction) const;
};

// Quality levels 0 (low) to 2 (high) and what each allows.
struct QualityLimits {
    int maxTextureSize;
    int maxParticles;    // per system
    float particleRate;  // multiplies every emission rate
    bool lensFlares;
    bool postEffects;
};
QualityLimits QualityFor(int level);

}  // namespace engine
