/*
 * Builds flat-shaded solids by appending polygons to a mesh. Loft, Panel and Box compute corner
 * points and hand them to Face, which works out the normal, the winding and the triangles; Frustum
 * goes through Loft. Callers need not order a polygon clockwise or counter-clockwise, but must
 * list its corners along the outline and pass a point on the inner side. Finish turns the
 * collected mesh into a shared one.
 */
#include "aircraft/LowPoly.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshBuilder.h"

using engine::Color;
using engine::Vec3;

namespace lowpoly {

void Face(engine::Mesh& m, const std::vector<Vec3>& pts, const Vec3& inside, const Color& c) {
    if (pts.size() < 3) return;
    Vec3 centre(0.f);
    for (const Vec3& p : pts) centre += p;
    centre /= float(pts.size());
    Vec3 n(0.f);
    // Summing the cross products around the centre gives a vector along the polygon's normal,
    // twice its area long for a flat polygon. Unlike a normal from three corners, it survives
    // repeated or collinear points.
    for (std::size_t i = 0; i < pts.size(); ++i) n += glm::cross(pts[i] - centre, pts[(i + 1) % pts.size()] - centre);
    if (glm::length(n) < 1e-9f) return;  // degenerate (a closed tip)
    n = glm::normalize(n);
    std::vector<Vec3> p = pts;
    // A normal pointing towards the inner point means the corners run the wrong way round. The
    // order is reversed together with the normal, because the triangles below take their winding
    // from it.
    if (glm::dot(n, centre - inside) < 0.f) {
        n = -n;
        std::vector<Vec3> r(p.rbegin(), p.rend());
        p = r;
    }
    // Indices are relative to the whole mesh, so faces can be added to one that already has
    // vertices.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const Vec3& v : p) {
        m.positions.push_back(v);
        m.normals.push_back(n);
        m.colors.push_back(c);
        m.uvs.emplace_back(0.5f, 0.5f);
    }
    // cross(b - a, c - a) must point out: with the order making n = sum of
    // cross(p_i, p_i+1) outward, the fan (0, i, i+1) has cross(p_i - p_0, p_i+1 - p_0) along n.
    for (std::uint32_t i = 1; i + 1 < p.size(); ++i) {
        m.indices.push_back(base);
        m.indices.push_back(base + i);
        m.indices.push_back(base + i + 1);
    }
}

namespace {
std::vector<Vec3> Ring(const Station& s, int sides) {
    std::vector<Vec3> r;
    for (int i = 0; i < sides; ++i) {
        // The half step puts flat sides, not corners, at the top and bottom when the count is
        // even. Four sides give corners at 45, 135, 225 and 315 degrees, so the ring reaches only
        // 0.71 of halfWidth.
        const float a = (i + 0.5f) / sides * 6.2831853f;
        r.emplace_back(std::cos(a) * s.halfWidth, s.y + std::sin(a) * s.halfHeight, s.z);
    }
    return r;
}
}  // namespace

void Loft(engine::Mesh& m, const std::vector<Station>& st, int sides, const Color& c) {
    if (st.size() < 2) return;
    std::vector<std::vector<Vec3>> rings;
    for (const Station& s : st) rings.push_back(Ring(s, sides));
    for (std::size_t k = 0; k + 1 < st.size(); ++k) {
        // A point on the body's centre line midway between the two stations, so the side faces
        // turn outwards. It assumes the body is centred on x = 0.
        const Vec3 inside(0.f, (st[k].y + st[k + 1].y) * 0.5f, (st[k].z + st[k + 1].z) * 0.5f);
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % sides;
            const Vec3 a = rings[k][i], b = rings[k][j], cc = rings[k + 1][j], d = rings[k + 1][i];
            // Where a station shrinks to a point, two corners coincide and the quad becomes a
            // triangle.
            if (glm::length(a - b) < 1e-5f) Face(m, {a, cc, d}, inside, c);
            else if (glm::length(cc - d) < 1e-5f) Face(m, {a, b, cc}, inside, c);
            else Face(m, {a, b, cc, d}, inside, c);
        }
    }
    const Vec3 in0(0.f, st.front().y, (st[0].z + st[1].z) * 0.5f), in1(0.f, st.back().y, (st[st.size() - 2].z + st.back().z) * 0.5f);
    // A pointed end needs no cap. An open one is capped with its own ring, and the reference point
    // halfway to the neighbouring station turns the cap away from the body.
    if (st.front().halfWidth > 1e-4f) Face(m, rings.front(), in0, c);
    if (st.back().halfWidth > 1e-4f) Face(m, rings.back(), in1, c);
}

void Panel(engine::Mesh& m, const Vec3& rootLE, const Vec3& rootTE, const Vec3& tipLE, const Vec3& tipTE,
           float thickness, const Vec3& axis, const Color& c) {
    // The axis must not be zero, since it is normalised. A thickness of 0.2 gives 0.1 to either
    // side at the root and 0.035 at the tip.
    const Vec3 h = glm::normalize(axis) * (thickness * 0.5f), ht = h * 0.35f;  // thinner at the tip
    // Walks around the edge, so that neighbouring entries share a side; the loop over the rim
    // relies on this order.
    const Vec3 outline[4] = {rootLE, tipLE, tipTE, rootTE};
    const Vec3 off[4] = {h, ht, ht, h};
    const Vec3 inside = (rootLE + rootTE + tipLE + tipTE) * 0.25f;
    std::vector<Vec3> top, bottom;
    for (int i = 0; i < 4; ++i) {
        top.push_back(outline[i] + off[i]);
        bottom.push_back(outline[i] - off[i]);
    }
    Face(m, top, inside, c);
    Face(m, bottom, inside, c);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        Face(m, {top[i], top[j], bottom[j], bottom[i]}, inside, c);
    }
}

void Box(engine::Mesh& m, const Vec3& centre, const Vec3& size, const Color& c) {
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::vector<Vec3> f;
            // Signs of the four corners in order around the face, as Face requires.
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                Vec3 p(0.f);
                p[axis] = sign * h[axis];
                p[u] = su[k] * h[u];
                p[v] = sv[k] * h[v];
                f.push_back(centre + p);
            }
            Face(m, f, centre, c);
        }
}

void Frustum(engine::Mesh& m, const Vec3& base, float z1, float r0, float r1, int sides, const Color& c) {
    engine::Mesh part;
    Loft(part, {{base.z, r0, r0, 0.f}, {z1, r1, r1, 0.f}}, sides, c);
    // The part is lofted on the z axis and moved afterwards, because Loft takes its inner points
    // at x = 0. A base off the axis would otherwise get faces turned the wrong way.
    m.Append(part, glm::translate(engine::Mat4(1.f), Vec3(base.x, base.y, 0.f)));
}

engine::MeshPtr Finish(engine::Mesh& m, const char* name) {
    // The result is a copy, so the caller can go on changing m without touching it.
    auto mesh = std::make_shared<engine::Mesh>(m);
    mesh->name = name;
    mesh->Touch();
    return mesh;
}

}  // namespace lowpoly
