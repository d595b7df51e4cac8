/*
 * Decides whether two placed shapes touch. Spheres and capsules are treated as a point or a
 * segment with a radius, so a test involving one compares the squared distance between the cores
 * with the squared radius sum. Two boxes have no radius to compare and go through a separating
 * axis test. Overlaps orders the pair by type and picks the matching test; nothing is stored
 * between calls.
 */
#include "engine/physics/Overlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
float Dist2(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return glm::dot(d, d);
}

// Comparing squares avoids a square root. It needs a radius that is not negative, which PlaceShape
// ensures by taking absolute values.
bool Within(float dist2, float r) { return dist2 <= r * r; }

// Box-local coordinates of a world point.
Vec3 ToBoxLocal(Vec3 p, const WorldShape& box) { return glm::transpose(box.axes) * (p - box.center); }

// An axis on which the point lies between the two faces adds nothing, so a point inside the box
// has distance 0. Point (3,0,0) against half extents (1,1,1) leaves (2,0,0), hence 4.
float LocalPointBoxDistance2(Vec3 p, Vec3 h) {
    Vec3 d = glm::max(glm::abs(p) - h, Vec3(0.f));
    return glm::dot(d, d);
}

// Separating axis test of two oriented boxes (15 axes).
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    constexpr float kParallelSlack = 1e-6f;  // keeps near-parallel edge axes from false separations
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes expressed in a's frame. This relies on both axis sets being unit
            // length and perpendicular.
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + kParallelSlack;
        }
    Vec3 tw = b.center - a.center;
    float t[3] = {glm::dot(tw, a.axes[0]), glm::dot(tw, a.axes[1]), glm::dot(tw, a.axes[2])};
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    // Face normals of a: the boxes are apart if the centre offset along one exceeds the sum of
    // both projected half sizes. Equality is no separation, so faces in contact count.
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    // Face normals of b, with the centre offset first projected from a's frame onto b's axis j.
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(d) > ra + eb[j]) return false;
    }
    // The nine cross products of an edge of a with an edge of b. They catch boxes that pass each
    // other edge to edge, which no face normal separates. The axes are not normalised, as both
    // sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(d) > ra + rb) return false;
        }
    }
    return true;
}
}  // namespace

float PointSegmentDistance2(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment of zero length is treated as the point a, which avoids dividing by zero. For p
    // (2,1,0) and a segment from (0,0,0) to (4,0,0), t is 8 / 16 = 0.5 and the squared distance 1.
    float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return Dist2(p, a + ab * t);
}

float SegmentSegmentDistance2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    // Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
    constexpr float kEps = 1e-12f;
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s, t;
    if (a <= kEps && e <= kEps) return Dist2(p1, p2);
    if (a <= kEps) {
        s = 0.f;
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kEps) {
            t = 0.f;
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments denom is 0 and s may start anywhere, so it starts at 0; the
            // steps below then correct it if t leaves its range.
            s = denom > 0.f ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // When t has to be clamped, s no longer fits and is computed again for that end of the
            // second segment. With (0,0,0)-(1,0,0) and (3,1,0)-(4,1,0), s starts at 0 and t at -3;
            // t becomes 0, s becomes 1 and the result is 5.
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    return Dist2(p1 + d1 * s, p2 + d2 * t);
}

float PointBoxDistance2(Vec3 p, const WorldShape& box) {
    return LocalPointBoxDistance2(ToBoxLocal(p, box), box.halfExtents);
}

float SegmentBoxDistance2(Vec3 a, Vec3 b, const WorldShape& box) {
    // In box space the squared distance along the segment, f(t), is convex and
    // piecewise quadratic: the pieces change where a coordinate crosses a face
    // plane. Minimising each piece exactly gives the exact minimum.
    Vec3 o = ToBoxLocal(a, box);
    Vec3 d = ToBoxLocal(b, box) - o;
    const Vec3& h = box.halfExtents;
    // Room for both ends and at most two face crossings on each of three axes.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.f;
    cuts[n++] = 1.f;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces never crosses them, and dividing by zero is
        // avoided.
        if (d[i] == 0.f) continue;
        for (float plane : {-h[i], h[i]}) {
            float t = (plane - o[i]) / d[i];
            if (t > 0.f && t < 1.f) cuts[n++] = t;
        }
    }
    std::sort(cuts, cuts + n);
    auto at = [&](float t) { return LocalPointBoxDistance2(o + d * t, h); };
    float best = std::min(at(0.f), at(1.f));
    for (int k = 0; k + 1 < n; ++k) {
        float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        // No face plane is crossed inside a piece, so its midpoint tells for the whole piece which
        // axes lie outside the box and on which side.
        float tm = 0.5f * (t0 + t1);
        // f(t) = sum over axes outside the box of (d_i t + o_i - side_i)^2 = A t^2 + B t + C
        float A = 0.f, B = 0.f;
        for (int i = 0; i < 3; ++i) {
            float p = o[i] + d[i] * tm;
            if (std::fabs(p) <= h[i]) continue;
            float off = o[i] - (p > 0.f ? h[i] : -h[i]);
            A += d[i] * d[i];
            B += 2.f * d[i] * off;
        }
        best = std::min(best, at(tm));
        // The lowest point of the parabola, kept within the piece. When A is 0 the distance does
        // not change along the piece, and the midpoint already gave it.
        if (A > 0.f) best = std::min(best, at(std::clamp(-B / (2.f * A), t0, t1)));
    }
    return best;
}

// Swapping the arguments leaves six type combinations to handle. In the mixed box and capsule
// case, a is therefore the box.
bool Overlaps(const WorldShape& a, const WorldShape& b) {
    if (b.type < a.type) return Overlaps(b, a);  // order: Sphere < Box < Capsule
    switch (a.type) {
        case ShapeType::Sphere:
            switch (b.type) {
                case ShapeType::Sphere: return Within(Dist2(a.center, b.center), a.radius + b.radius);
                case ShapeType::Box: return Within(PointBoxDistance2(a.center, b), a.radius);
                case ShapeType::Capsule: return Within(PointSegmentDistance2(a.center, b.p0, b.p1), a.radius + b.radius);
            }
            break;
        case ShapeType::Box:
            if (b.type == ShapeType::Box) return BoxBox(a, b);
            return Within(SegmentBoxDistance2(b.p0, b.p1, a), b.radius);
        case ShapeType::Capsule:
            return Within(SegmentSegmentDistance2(a.p0, a.p1, b.p0, b.p1), a.radius + b.radius);
    }
    return false;
}

}  // namespace engine
