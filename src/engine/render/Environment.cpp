/*
 * Evaluates scene settings on the CPU: the strength of a point light or of fog at a distance, the
 * gradient sky's colour along a direction, and the limits of a quality level. Each result depends
 * only on the arguments and the object's own fields.
 */
#include "engine/render/Environment.h"

#include <algorithm>
#include <cmath>

namespace engine {

// With intensity 2 and range 10, a distance of 5 gives 2 x 0.5 x 0.5 = 0.5.
float PointLight::Attenuation(float distance) const {
    if (!enabled || range <= 0.f || distance >= range) return 0.f;
    float k = 1.f - std::max(distance, 0.f) / range;
    return intensity * k * k;
}

float Fog::Factor(float distance) const {
    if (!enabled) return 1.f;
    distance = std::max(distance, 0.f);
    float f = 1.f;
    switch (mode) {
        case FogMode::Linear:
            // When end is not beyond start, the fog becomes a hard step at end, which avoids
            // dividing by zero.
            f = end > start ? (end - distance) / (end - start) : (distance < end ? 1.f : 0.f);
            break;
        case FogMode::Exponential: f = std::exp(-density * distance); break;
        case FogMode::ExponentialSquared: {
            float d = density * distance;
            f = std::exp(-d * d);
            break;
        }
    }
    return std::clamp(f, 0.f, 1.f);
}

Color Skybox::Sample(const Vec3& direction) const {
    float len = glm::length(direction);
    float y = len > 0.f ? direction.y / len : 0.f;
    auto mix = [](const Color& a, const Color& b, float t) {
        // Weighted sum so t = 1 gives b exactly.
        float u = 1.f - t;
        return Color(a.r * u + b.r * t, a.g * u + b.g * t, a.b * u + b.b * t, 1.f);
    };
    // The same curve as the sky shader: a quick fall-off under the horizon,
    // a slower rise above it.
    if (y >= 0.f) return mix(horizon, top, std::pow(y, 0.6f));
    // The bottom colour is reached in full at y = -0.25, since 0.25 x 4 = 1.
    return mix(horizon, bottom, std::min(1.f, -y * 4.f));
}

QualityLimits QualityFor(int level) {
    switch (std::clamp(level, 0, 2)) {
        case 0: return {512, 200, 0.5f, false, false};
        case 1: return {1024, 500, 0.75f, true, false};
        default: return {2048, 1000, 1.f, true, true};
    }
}

}  // namespace engine
