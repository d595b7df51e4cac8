/*
 * Adds a curve-driven rotation and then a shift to the transform on each late update, with game
 * time as the curves' input.
 */
#include "aircraft/CameraShake.h"

#include "engine/scene/GameObject.h"  // Component::transform() is defined there
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

void CameraShake::LateUpdate() { Apply(static_cast<float>(engine::Time::Now())); }

void CameraShake::Apply(float t) {
    transform()->Rotate({curvProp.y * curvX.Evaluate(t * curvProp.x), curvProp.y * curvY.Evaluate(t * curvProp.x), 0},
                        engine::Space::Self);
    // Self space is taken after the turn above, so swapping the two calls would change the path.
    transform()->Translate({curvPropPos.y * curvPosX.Evaluate(t * curvPropPos.x),
                            curvPropPos.y * curvPosY.Evaluate(t * curvPropPos.x), 0},
                           engine::Space::Self);
}
