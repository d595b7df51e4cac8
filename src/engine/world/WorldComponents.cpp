#include "engine/world/WorldComponents.h"

#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/LensFlareComponent.h"
#include "engine/world/LightComponent.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ParticleEmitter.h"
#include "engine/world/TrailRenderer.h"

namespace engine {

void RegisterWorldComponents() {
    // The draws and countsAsTerrain members have no key here and are left to code. The mesh and
    // material names are read when the render object is created, whereas layer is copied again at
    // every Sync.
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("layer", &MeshRenderer::layer);
    ComponentRegistry::Register<CameraComponent>("CameraComponent")
        .Field("fieldOfView", &CameraComponent::fieldOfView)
        .Field("nearClip", &CameraComponent::nearClip)
        .Field("farClip", &CameraComponent::farClip)
        .Field("cullingMask", &CameraComponent::cullingMask)
        .Field("depth", &CameraComponent::depth);
    ComponentRegistry::Register<LightComponent>("LightComponent")
        .Field("intensity", &LightComponent::intensity)
        .Field("color", &LightComponent::color);
    // These values are read when the particle system is created, so they must be in place by then;
    // playOnAwake is also read each time the object is shown.
    ComponentRegistry::Register<ParticleEmitter>("ParticleEmitter")
        .Field("rate", &ParticleEmitter::rate)
        .Field("rateMultiplier", &ParticleEmitter::rateMultiplier)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("lifetimeSpread", &ParticleEmitter::lifetimeSpread)
        .Field("speed", &ParticleEmitter::speed)
        .Field("size", &ParticleEmitter::size)
        .Field("endSizeScale", &ParticleEmitter::endSizeScale)
        .Field("color", &ParticleEmitter::color)
        .Field("coneAngle", &ParticleEmitter::coneAngle)
        .Field("shapeRadius", &ParticleEmitter::shapeRadius)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("worldSpace", &ParticleEmitter::worldSpace)
        .Field("looping", &ParticleEmitter::looping)
        .Field("playOnAwake", &ParticleEmitter::playOnAwake)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("material", &ParticleEmitter::material)
        .Field("layer", &ParticleEmitter::layer);
    // The emitting flag has no key, so a trail described in data begins with it on.
    ComponentRegistry::Register<TrailRenderer>("TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("material", &TrailRenderer::material)
        .Field("layer", &TrailRenderer::layer);
    ComponentRegistry::Register<LensFlareComponent>("LensFlareComponent")
        .Field("brightness", &LensFlareComponent::brightness)
        .Field("color", &LensFlareComponent::color)
        .Field("directional", &LensFlareComponent::directional)
        .Field("layer", &LensFlareComponent::layer);
    // A template or scene that could not be read shows as a magenta box, so
    // the hole is visible in the game and not only in the log.
    Prefabs::PlaceholderDecorator() = [](GameObject& go) {
        auto* mr = go.AddComponent<MeshRenderer>();
        mr->SetMesh(MeshBuilder::Box(Vec3(4.f)));
        mr->SetSharedMaterial(Materials::Magenta());
    };
}

}  // namespace engine
