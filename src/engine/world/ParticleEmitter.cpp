/*
 * Builds a particle system from the component's fields and then steers it. The rate, multiplier
 * and colour setters write the field and, while attached, the live system too, so a value set
 * early is used at creation. Their getters prefer the live system and fall back to the field.
 * Play, Stop, Restart and SetEmitting reach only a live system and are not remembered without one.
 */
#include "engine/world/ParticleEmitter.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/world/MeshLibrary.h"

namespace engine {

void ParticleEmitter::CreateRenderObject(RenderWorld& world) {
    system_ = world.CreateParticleSystem();
    ParticleSystem& s = *system_;
    s.emissionRate = rate;
    s.rateMultiplier = rateMultiplier;
    // The spread only lengthens: lifetime 1 with spread 0.5 gives 1 to 1.5. Speed and size vary by
    // a fifth both ways, so speed 5 gives 4 to 6.
    s.startLifetime = FloatRange(lifetime, lifetime + lifetimeSpread);
    s.startSpeed = FloatRange(speed * 0.8f, speed * 1.2f);
    s.startSize = FloatRange(size * 0.8f, size * 1.2f);
    s.endSizeScale = endSizeScale;
    s.startColor = color;
    s.coneAngle = coneAngle;
    s.shapeRadius = shapeRadius;
    s.gravityModifier = gravity;
    s.space = worldSpace ? SimulationSpace::World : SimulationSpace::Local;
    s.looping = looping;
    s.maxParticles = maxParticles;
    s.layer = layer;
    if (!material.empty()) s.material = MeshLibrary::GetMaterial(material);
    s.position = transform()->Position();
    s.rotation = transform()->Rotation();
    if (!playOnAwake) s.Stop();
}

void ParticleEmitter::ReleaseRenderObject(RenderWorld& world) {
    world.Destroy(system_);
    system_ = nullptr;
}

void ParticleEmitter::SetVisible(bool visible) {
    if (!system_) return;
    system_->visible = visible;
    // OnCreate ends with SetVisible(false), so a new system is stopped here first and an active
    // object starts it again through OnEnable. Without playOnAwake it stays stopped until other
    // code starts it.
    if (!visible) system_->Stop(true);
    else if (playOnAwake && !system_->IsPlaying()) system_->Play();
}

void ParticleEmitter::Sync(RenderWorld&) {
    if (!system_) return;
    system_->position = transform()->Position();
    system_->rotation = transform()->Rotation();
    system_->scale = transform()->LossyScale();
}

void ParticleEmitter::SetRate(float r) {
    rate = r;
    if (ParticleSystem* s = System()) s->emissionRate = r;
}
float ParticleEmitter::Rate() const { return System() ? System()->emissionRate : rate; }
void ParticleEmitter::SetRateMultiplier(float m) {
    rateMultiplier = m;
    if (ParticleSystem* s = System()) s->rateMultiplier = m;
}
float ParticleEmitter::RateMultiplier() const { return System() ? System()->rateMultiplier : rateMultiplier; }
void ParticleEmitter::SetStartAlpha(float a) {
    color.a = a;
    // Only the alpha is written, so the live system keeps its own red, green and blue.
    if (ParticleSystem* s = System()) s->startColor.a = a;
}
void ParticleEmitter::SetStartColor(const Color& c) {
    color = c;
    if (ParticleSystem* s = System()) s->startColor = c;
}
Color ParticleEmitter::StartColor() const { return System() ? System()->startColor : color; }
void ParticleEmitter::SetEmitting(bool on) {
    if (ParticleSystem* s = System()) s->emissionEnabled = on;
}
bool ParticleEmitter::Emitting() const { return System() && System()->emissionEnabled && System()->IsPlaying(); }
void ParticleEmitter::Play() {
    if (ParticleSystem* s = System()) s->Play();
}
void ParticleEmitter::Stop(bool clear) {
    if (ParticleSystem* s = System()) s->Stop(clear);
}
void ParticleEmitter::Restart() {
    if (ParticleSystem* s = System()) s->Restart();
}

}  // namespace engine
