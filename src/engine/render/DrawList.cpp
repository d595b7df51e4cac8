#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

Frustum::Frustum(const Camera& camera) {
    // From the rows of view-projection, each scaled to a unit normal.
    Mat4 m = glm::transpose(camera.ViewProjection());
    const Vec4 raw[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(raw[i]));
        planes_[i] = len > 0.f ? raw[i] / len : Vec4(0.f, 0.f, 0.f, 1.f);
    }
}

bool Frustum::Touches(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

bool SphereInView(const Camera& camera, const Vec3& centre, float radius) {
    return Frustum(camera).Touches(centre, radius);
}

DrawList BuildDrawList(const RenderWorld& world, const Camera& camera) {
    DrawList list;
    const Frustum frustum(camera);
    for (const auto& mi : world.MeshInstances()) {
        const Material* mat = mi->DrawMaterial();
        if (!mi->visible || !mi->mesh || mi->mesh->indices.empty()) continue;
        if (!camera.DrawsLayer(mi->layer)) {
            ++list.culled;
            continue;
        }
        Vec3 centre;
        float radius = 0.f;
        mi->WorldSphere(centre, radius);
        if (!frustum.Touches(centre, radius)) {
            ++list.culled;
            continue;
        }
        DrawItem item{mi.get(), mat, glm::distance(centre, camera.position)};
        (mat && mat->IsTransparent() ? list.transparent : list.opaque).push_back(item);
    }
    std::stable_sort(list.opaque.begin(), list.opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    std::stable_sort(list.transparent.begin(), list.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });
    for (const auto& p : world.ParticleSystems())
        if (p->visible && p->ParticleCount() > 0 && camera.DrawsLayer(p->layer)) list.particles.push_back(p.get());
    for (const auto& t : world.Trails())
        if (t->visible && t->Points().size() >= 2 && camera.DrawsLayer(t->layer)) list.trails.push_back(t.get());
    for (const auto& b : world.Billboards())
        if (b->visible && camera.DrawsLayer(b->layer) && frustum.Touches(b->position, glm::length(b->size)))
            list.billboards.push_back(b.get());
    if (world.Quality().lensFlares)
        for (const auto& f : world.LensFlares()) {
            if (!f->visible || f->brightness <= 0.f || !camera.DrawsLayer(f->layer)) continue;
            Vec3 v = camera.WorldToViewportPoint(f->SourceFrom(camera.position));
            if (v.z > 0.f && v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f) list.flares.push_back(f.get());
        }
    return list;
}

void CountDrawList(const DrawList& list, FrameStats& stats) {
    ++stats.cameras;
    stats.meshes += static_cast<int>(list.opaque.size() + list.transparent.size());
    stats.transparent += static_cast<int>(list.transparent.size());
    stats.culled += list.culled;
    for (const DrawItem& d : list.opaque) stats.triangles += d.instance->mesh->TriangleCount();
    for (const DrawItem& d : list.transparent) stats.triangles += d.instance->mesh->TriangleCount();
    stats.particleSystems += static_cast<int>(list.particles.size());
    for (const ParticleSystem* p : list.particles) stats.particles += static_cast<int>(p->ParticleCount());
    stats.trails += static_cast<int>(list.trails.size());
    stats.billboards += static_cast<int>(list.billboards.size());
    stats.flares += static_cast<int>(list.flares.size());
}

}  // namespace engine
