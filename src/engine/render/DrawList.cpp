/*
 * Decides what a camera draws and in which order. GatherCullSet first copies the
 * camera-independent facts of the drawable meshes into parallel arrays, so one set can serve
 * several cameras. BuildDrawList then tests each entry against the layer mask and the frustum,
 * picks a detail level, and sorts opaque and transparent items by 64-bit keys; particles, trails,
 * billboards and flares are filtered in world order. The set and the list hold plain pointers into
 * the world, so its objects must stay alive while either is in use.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

Frustum::Frustum(const Camera& camera) {
    // From the rows of view-projection, each scaled to a unit normal.
    Mat4 m = glm::transpose(camera.ViewProjection());
    // A point is inside when -w <= x, y, z <= w in clip space, so each bound becomes a row sum or
    // difference whose normal points inwards. The transpose is needed because glm indexes columns.
    const Vec4 raw[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(raw[i]));
        // Dividing all four parts makes the plane equation give a distance in world units. A plane
        // without a normal is replaced by one that no sphere fails.
        planes_[i] = len > 0.f ? raw[i] / len : Vec4(0.f, 0.f, 0.f, 1.f);
    }
}

// Tests one plane at a time, so a sphere outside near a corner of the frustum can still pass; that
// costs a draw but loses nothing visible.
bool Frustum::Touches(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

bool SphereInView(const Camera& camera, const Vec3& centre, float radius) {
    return Frustum(camera).Touches(centre, radius);
}

namespace {
enum CullFlags : std::uint8_t { kTransparent = 1, kHasLods = 2 };

// Reuses the bits of the float as an integer key. A negative value would have its top bit set and
// sort after the positive ones.
std::uint32_t FloatKey(float nonNegative) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof nonNegative);
    std::memcpy(&bits, &nonNegative, sizeof bits);
    return bits;  // ordered like the value for values >= 0
}

// Opaque: nearest first, the material among equal distances.
std::uint64_t OpaqueKey(float distance, const Material* m) {
    // Distance 1 gives the upper half 0x3f800000 and distance 2 gives 0x40000000, so the nearer
    // one sorts first. The material decides only when the distances are exactly equal.
    return std::uint64_t(FloatKey(distance)) << 32 | (m ? m->sortId : 0u);
}

// Transparent: the render queue, then farthest first, the material among equals.
std::uint64_t TransparentKey(float distance, const Material* m) {
    // The offset makes negative queues sortable as unsigned: -1 becomes 32767 and 0 becomes 32768.
    // The material must not be null here; only items flagged kTransparent get this key, and that
    // flag requires a material.
    const auto queue = static_cast<std::uint64_t>(std::clamp(m->renderQueue + 32768, 0, 65535));
    // Inverting the distance bits puts the farthest first. The fields take 16, 32 and 16 bits, so
    // only the low half of the sort id fits.
    return queue << 48 | std::uint64_t(~FloatKey(distance)) << 16 | (m->sortId & 0xffffu);
}

// A stable least-significant-digit radix sort of the items by their keys: a
// fixed number of linear passes over (key, index) pairs, skipping the bytes
// every key shares.
void SortByKeys(std::vector<DrawItem>& items, std::vector<std::uint64_t>& keys) {
    const std::size_t n = items.size();
    if (n < 2) return;
    std::uint64_t all = ~std::uint64_t(0), any = 0;
    for (std::uint64_t k : keys) {
        all &= k;
        any |= k;
    }
    // A bit set in some keys but not in all of them differs. Keys 0x0102 and 0x0103 give 0x0001,
    // so a single pass is enough.
    const std::uint64_t varying = all ^ any;
    struct Entry {
        std::uint64_t key;
        std::uint32_t index;
    };
    // Scratch kept between frames: fresh large buffers every frame cost page faults.
    thread_local std::vector<Entry> entries, next;
    thread_local std::vector<DrawItem> sorted;
    entries.resize(n);
    next.resize(n);
    for (std::size_t i = 0; i < n; ++i) entries[i] = {keys[i], static_cast<std::uint32_t>(i)};
    for (int shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xffu) == 0) continue;
        std::size_t count[257] = {};
        // Counting one slot higher turns the running sum into start positions: digits 2, 0, 2 put
        // digit 0 at position 0 and digit 2 at position 1.
        for (const Entry& e : entries) ++count[((e.key >> shift) & 0xffu) + 1];
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        // Walking the entries in order keeps equal digits in their earlier order, which the
        // following passes rely on.
        for (const Entry& e : entries) next[count[(e.key >> shift) & 0xffu]++] = e;
        entries.swap(next);
    }
    sorted.resize(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = items[entries[i].index];
    items.swap(sorted);
}
}  // namespace

void GatherCullSet(const RenderWorld& world, CullSet& out) {
    const std::size_t n = world.MeshInstances().size();
    // Clearing keeps the memory of a reused set, and every array is emptied together so that index
    // i means the same mesh in all of them.
    const auto reset = [n](auto&... v) { ((v.clear(), v.reserve(n)), ...); };
    reset(out.spheres, out.layerBits, out.scales, out.halfExtents, out.flags, out.instances, out.materials);
    out.hidden = 0;
    for (const auto& mi : world.MeshInstances()) {
        if (!mi->visible || !mi->mesh || mi->mesh->indices.empty()) {
            ++out.hidden;
            continue;
        }
        Vec3 centre;
        float radius = 0.f;
        mi->WorldSphere(centre, radius);
        const Material* mat = mi->DrawMaterial();
        out.spheres.emplace_back(centre, radius);
        // Layer 3 becomes bit value 8. A layer outside 0 to 31 gets no bit and so is culled for
        // every camera.
        out.layerBits.push_back(mi->layer >= 0 && mi->layer < 32 ? 1u << mi->layer : 0u);
        out.scales.push_back(mi->lods.empty() ? 1.f : mi->MaxScale());
        Vec3 half(0.f);
        if (!mi->lods.empty()) {
            const Vec3 e = (mi->mesh->GetBounds().max - mi->mesh->GetBounds().min) * 0.5f;
            // Half size of the world-aligned box around the turned mesh. Half extents (2, 1, 1)
            // turned 90 degrees about y become (1, 1, 2).
            for (int a = 0; a < 3; ++a) half += glm::abs(Vec3(mi->model[a])) * e[a];
        }
        out.halfExtents.push_back(half);
        out.flags.push_back(static_cast<std::uint8_t>((mat && mat->IsTransparent() ? kTransparent : 0) |
                                                      (mi->lods.empty() ? 0 : kHasLods)));
        out.instances.push_back(mi.get());
        out.materials.push_back(mat);
    }
}

// Convenience form for a single camera; with several, gather the set once and call the overloads
// that take it.
DrawList BuildDrawList(const RenderWorld& world, const Camera& camera) {
    CullSet set;
    GatherCullSet(world, set);
    return BuildDrawList(world, set, camera);
}

DrawList BuildDrawList(const RenderWorld& world, const CullSet& set, const Camera& camera) {
    DrawList list;
    BuildDrawList(world, set, camera, list);
    return list;
}

// Refills a list passed in by the caller, so its vectors keep their memory between calls.
void BuildDrawList(const RenderWorld& world, const CullSet& set, const Camera& camera, DrawList& list) {
    list.opaque.clear();
    list.transparent.clear();
    list.particles.clear();
    list.trails.clear();
    list.billboards.clear();
    list.flares.clear();
    list.culled = 0;
    const Frustum frustum(camera);
    // Pixels one world unit spans at unit distance in front of this camera.
    const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)) * 0.5f);
    // At 720 pixels high and a 90 degree field of view this is 360, so a unit at distance 10 spans
    // 36 pixels.
    const float pixelsPerUnit = camera.PixelHeight() / (2.f * tanHalf);
    const float maxPixels = world.lodPixelError;
    thread_local std::vector<std::uint64_t> opaqueKeys, transparentKeys;
    opaqueKeys.clear();
    transparentKeys.clear();
    const std::size_t n = set.spheres.size();
    int culled = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The mask test is cheapest and comes first. Hidden meshes never got into the set, so they
        // are not part of this count.
        if ((camera.cullingMask & set.layerBits[i]) == 0) {
            ++culled;
            continue;
        }
        const Vec4& s = set.spheres[i];
        const Vec3 centre(s);
        if (!frustum.Touches(centre, s.w)) {
            ++culled;
            continue;
        }
        const MeshInstance* mi = set.instances[i];
        const Material* mat = set.materials[i];
        const float distance = glm::distance(centre, camera.position);
        const Mesh* mesh = mi->mesh.get();
        // A pixel error of 0 or less turns the choice off and keeps the full mesh.
        if ((set.flags[i] & kHasLods) && maxPixels > 0.f) {
            // The nearest the bounds' box comes to the eye decides how large an error looks.
            const Vec3 outside = glm::max(glm::abs(camera.position - centre) - set.halfExtents[i], Vec3(0.f));
            // The floor covers an eye inside the box, where the distance is 0. With the centre 10
            // away along one axis and a half extent of 4, the nearest distance is 6.
            const float nearest = std::max(glm::length(outside), std::max(camera.nearClip, 1e-3f));
            mesh = mi->DetailFor(pixelsPerUnit * set.scales[i] / nearest, maxPixels);
        }
        const DrawItem item{mi, mat, mesh, distance};
        // Each item and its key are pushed together, which keeps the pairing SortByKeys needs.
        if (set.flags[i] & kTransparent) {
            list.transparent.push_back(item);
            transparentKeys.push_back(TransparentKey(distance, mat));
        } else {
            list.opaque.push_back(item);
            opaqueKeys.push_back(OpaqueKey(distance, mat));
        }
    }
    list.culled = culled;
    SortByKeys(list.opaque, opaqueKeys);
    SortByKeys(list.transparent, transparentKeys);
    // Particle systems and trails are not tested against the frustum; a trail needs two points to
    // form a segment.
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
            // The depth test is needed because a source behind the camera is mirrored and could
            // land inside 0 to 1.
            if (v.z > 0.f && v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f) list.flares.push_back(f.get());
        }
}

// Adds to the totals without resetting them, so several cameras can share one FrameStats that the
// caller clears beforehand. Transparent meshes are counted in both meshes and transparent.
void CountDrawList(const DrawList& list, FrameStats& stats) {
    ++stats.cameras;
    stats.meshes += static_cast<int>(list.opaque.size() + list.transparent.size());
    stats.transparent += static_cast<int>(list.transparent.size());
    stats.culled += list.culled;
    for (const auto* items : {&list.opaque, &list.transparent})
        for (const DrawItem& d : *items) {
            // Counts the detail level chosen for this camera, not the full mesh.
            const std::size_t n = d.mesh->TriangleCount();
            stats.triangles += n;
            if (d.instance->terrain) stats.terrainTriangles += n;
        }
    stats.particleSystems += static_cast<int>(list.particles.size());
    for (const ParticleSystem* p : list.particles) stats.particles += static_cast<int>(p->ParticleCount());
    stats.trails += static_cast<int>(list.trails.size());
    stats.billboards += static_cast<int>(list.billboards.size());
    stats.flares += static_cast<int>(list.flares.size());
}

}  // namespace engine
