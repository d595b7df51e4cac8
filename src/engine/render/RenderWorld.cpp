/*
 * Owns the objects to be drawn and hands out raw pointers to them, which stay valid until the
 * object is destroyed, the objects are cleared or the world ends. It also selects cameras and
 * lights for drawing, steps the particles and trails, and pools temporary render targets. Quality
 * level and screen size are shared state: they feed into the particle limits, texture loading,
 * cameras and scaled targets.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

namespace engine {
namespace {
// Keeps the order of the rest, so the lists stay in creation order, on which the stable sorts
// below rely for ties.
template <class T>
void Erase(std::vector<std::unique_ptr<T>>& v, T* o) {
    v.erase(std::remove_if(v.begin(), v.end(), [o](const std::unique_ptr<T>& p) { return p.get() == o; }), v.end());
}
// Each object has its own allocation, so the returned pointer survives growth of the vector.
template <class T>
T* Add(std::vector<std::unique_ptr<T>>& v) {
    v.push_back(std::make_unique<T>());
    return v.back().get();
}
}  // namespace

RenderWorld::RenderWorld() {
    // A sun high in the south-west, slanting down.
    light.rotation = Quat(glm::radians(Vec3(50.f, -30.f, 0.f)));
}

RenderWorld::~RenderWorld() = default;

MeshInstance* RenderWorld::CreateMeshInstance(MeshPtr mesh, MaterialPtr material, const Mat4& model, int layer) {
    MeshInstance* m = Add(meshes_);
    m->mesh = std::move(mesh);
    m->SetSharedMaterial(std::move(material));
    m->model = model;
    // Layers are bits of a 32-bit mask, so 40 becomes 31. A later direct write to layer is not
    // clamped.
    m->layer = std::clamp(layer, 0, 31);
    return m;
}

Camera* RenderWorld::CreateCamera() {
    Camera* c = Add(cameras_);
    // SetScreenSize reaches only the cameras that exist when it is called, so a new one must be
    // given the current size here.
    c->SetScreenSize(screenW_, screenH_);
    return c;
}

ParticleSystem* RenderWorld::CreateParticleSystem() { return Add(particles_); }
Trail* RenderWorld::CreateTrail() { return Add(trails_); }
Billboard* RenderWorld::CreateBillboard() { return Add(billboards_); }
LensFlare* RenderWorld::CreateLensFlare() { return Add(flares_); }
PointLight* RenderWorld::CreatePointLight() { return Add(pointLights_); }
void RenderWorld::Destroy(MeshInstance* o) { Erase(meshes_, o); }
void RenderWorld::Destroy(Camera* o) { Erase(cameras_, o); }
void RenderWorld::Destroy(ParticleSystem* o) { Erase(particles_, o); }
void RenderWorld::Destroy(Trail* o) { Erase(trails_, o); }
void RenderWorld::Destroy(Billboard* o) { Erase(billboards_, o); }
void RenderWorld::Destroy(LensFlare* o) { Erase(flares_, o); }
void RenderWorld::Destroy(PointLight* o) { Erase(pointLights_, o); }

// Every pointer handed out by the Create methods is dead after this. Targets still in use leave
// the pool too, and releasing one later has no effect.
void RenderWorld::ClearObjects() {
    meshes_.clear();
    cameras_.clear();
    particles_.clear();
    trails_.clear();
    billboards_.clear();
    flares_.clear();
    pointLights_.clear();
    temporaries_.clear();
}

std::vector<Camera*> RenderWorld::CamerasByDepth() const {
    std::vector<Camera*> out;
    for (const auto& c : cameras_)
        if (c->enabled) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

std::vector<const PointLight*> RenderWorld::LightsReaching(const Vec3& centre, float radius, std::size_t max) const {
    std::vector<std::pair<float, const PointLight*>> found;
    for (const auto& l : pointLights_) {
        // Its strength at the sphere's nearest point.
        float s = l->Attenuation(std::max(glm::distance(l->position, centre) - radius, 0.f));
        if (s > 0.f) found.emplace_back(s, l.get());
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const PointLight*> out;
    for (std::size_t i = 0; i < found.size() && i < max; ++i) out.push_back(found[i].second);
    return out;
}

// Particle systems take up the new limits at the next Update; textures already loaded are not
// loaded again here.
void RenderWorld::SetQualityLevel(int level) { quality_ = std::clamp(level, 0, 2); }

TexturePtr RenderWorld::LoadTexture(const std::string& path) const {
    return Textures::Load(path, Quality().maxTextureSize);
}

void RenderWorld::SetScreenSize(int width, int height) {
    screenW_ = std::max(width, 1);
    screenH_ = std::max(height, 1);
    for (auto& c : cameras_) c->SetScreenSize(screenW_, screenH_);
    // Targets sized for the old screen are no use any more.
    std::erase_if(temporaries_, [](const Temporary& t) { return !t.inUse; });
}

void RenderWorld::Update(float dt, float unscaledDt) {
    QualityLimits q = Quality();
    for (auto& p : particles_) {
        // Limits are passed on before each step, so the step already obeys the current quality
        // level.
        p->SetQualityLimits(q.particleRate, q.maxParticles);
        p->Update(p->useUnscaledTime ? unscaledDt : dt);
    }
    for (auto& t : trails_) t->Update(t->useUnscaledTime ? unscaledDt : dt);
}

// Reuses a free target only if its size matches exactly, and does not clear it, so old pixels may
// remain. Each call needs a matching ReleaseTemporary, or the pool grows with every request.
TexturePtr RenderWorld::GetTemporary(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    for (Temporary& t : temporaries_)
        if (!t.inUse && t.texture->width == width && t.texture->height == height) {
            t.inUse = true;
            return t.texture;
        }
    temporaries_.push_back({Textures::RenderTarget(width, height, true, "Temporary"), true});
    return temporaries_.back().texture;
}

TexturePtr RenderWorld::GetTemporaryScaled(int divisor) {
    divisor = std::max(divisor, 1);
    // Whole-number division: 1280 x 720 by 4 gives 320 x 180. A divisor above the screen size
    // gives 0, which GetTemporary raises to 1.
    return GetTemporary(screenW_ / divisor, screenH_ / divisor);
}

// The texture stays in the pool and may be handed out at once, so the caller must stop using it
// and release it only once.
void RenderWorld::ReleaseTemporary(const TexturePtr& tex) {
    for (Temporary& t : temporaries_)
        if (t.texture == tex) t.inUse = false;
}

void RenderWorld::Blit(const TexturePtr& source, const TexturePtr& destination, const Material* material, int pass) {
    // Counted before the handler is checked, so blits show up in the statistics even when no
    // handler is set.
    ++stats_.blits;
    if (blitHandler_) blitHandler_(source, destination, material, pass);
}

}  // namespace engine
