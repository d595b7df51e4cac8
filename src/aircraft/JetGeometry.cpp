/*
 * Turns a FighterShape into the meshes, hinge points and mount points of a low-poly jet. BuildJet
 * works from the fuselage outward, placing parts as fractions of length, radius and span, so a
 * change of those fields moves hull and mounts together. WingPanels gives right-side outlines,
 * which PanelPair mirrors into the fixed body, while TrailingStrip and the tailplane code make
 * separate surfaces with their own pivots. The wing type decides which of these paths run. Later
 * steps reuse the wing outlines and the nozzle points, so those must be built first.
 */
#include "aircraft/JetGeometry.h"

#include <cmath>

#include "aircraft/LowPoly.h"

using engine::Color;
using engine::Vec3;

namespace {
constexpr float kDeg = 3.14159265f / 180.f;

// LE and TE are the leading and trailing edges. The left side comes from negating x, so outlines
// are written for positive x.
struct Planform {  // right-side panel outline
    Vec3 rootLE, rootTE, tipLE, tipTE;
};

Vec3 MirrorX(Vec3 v) { return Vec3(-v.x, v.y, v.z); }

void PanelPair(engine::Mesh& m, const Planform& p, float thick, const Color& c) {
    lowpoly::Panel(m, p.rootLE, p.rootTE, p.tipLE, p.tipTE, thick, Vec3(0, 1, 0), c);
    lowpoly::Panel(m, MirrorX(p.rootLE), MirrorX(p.rootTE), MirrorX(p.tipLE), MirrorX(p.tipTE), thick, Vec3(0, 1, 0), c);
}

Color Darker(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, 1.f); }

// Returns panels from the root outward; BuildJet relies on the first being the inner one and the
// last holding the wing tip. With the default radius 0.85 and span 10, a panel runs from x 0.68 to
// 5.
std::vector<Planform> WingPanels(const FighterShape& s, float wingZ, float wingY) {
    const float x0 = s.radius * 0.8f, x1 = s.span * 0.5f;
    const float rootLE = wingZ + s.rootChord * 0.5f;
    // Leading edge z at x, starting from the known point (xs, zs); positive sweep moves it back.
    // At 35 degrees over 4.32 units the tip lies about 3.02 behind the root.
    auto le = [&](float x, float sweep, float xs, float zs) { return zs - (x - xs) * std::tan(sweep * kDeg); };
    if (s.wing == "cranked") {
        // The kink sits at 32% of the panel span. The inner part is swept 10 degrees more than the
        // row's value and the outer part 16 less, so 35 gives 45 and 19. Both panels share the
        // kink's edge points, which leaves no gap.
        const float xk = x0 + 0.32f * (x1 - x0);
        const float zk = le(xk, s.sweep + 10.f, x0, rootLE);
        const float ck = s.rootChord * 0.5f;
        const float zt = le(x1, s.sweep - 16.f, xk, zk);
        return {{Vec3(x0, wingY, rootLE), Vec3(x0, wingY, rootLE - s.rootChord), Vec3(xk, wingY, zk), Vec3(xk, wingY, zk - ck)},
                {Vec3(xk, wingY, zk), Vec3(xk, wingY, zk - ck), Vec3(x1, wingY, zt), Vec3(x1, wingY, zt - s.tipChord)}};
    }
    // Only the straight wing rises towards its tip: 4 degrees over 4.32 units lifts it by about
    // 0.3.
    const float dihedral = s.wing == "straight" ? 4.f : 0.f;
    const float yTip = wingY + (x1 - x0) * std::tan(dihedral * kDeg);
    const float zt = le(x1, s.sweep, x0, rootLE);
    return {{Vec3(x0, wingY, rootLE), Vec3(x0, wingY, rootLE - s.rootChord), Vec3(x1, yTip, zt), Vec3(x1, yTip, zt - s.tipChord)}};
}

// A hinged strip behind the trailing edge between fractions t0..t1 of a panel.
JetSurface TrailingStrip(const Planform& p, float t0, float t1, float chord, float thick, const Color& c, bool left) {
    auto te = [&](float t) { return p.rootTE + (p.tipTE - p.rootTE) * t; };
    Vec3 a = te(t0), b = te(t1);
    Vec3 back(0.f, 0.f, -chord);
    JetSurface s;
    lowpoly::Panel(s.mesh, a, a + back, b, b + back * 0.8f, thick, Vec3(0, 1, 0), c);
    s.pivot = (a + b) * 0.5f;
    if (left) {
        engine::Mesh mirrored;
        lowpoly::Panel(mirrored, MirrorX(a), MirrorX(a + back), MirrorX(b), MirrorX(b + back * 0.8f), thick, Vec3(0, 1, 0), c);
        s.mesh = mirrored;
        s.pivot = MirrorX(s.pivot);
    }
    return s;
}

// The sign of x picks the side a canted fin leans to, outward in both cases. Height is measured
// along the fin, so 2.38 at 14 degrees rises about 2.31 and leans out 0.58.
void Fin(engine::Mesh& m, const FighterShape& s, float x, float cant, float height, const Color& c) {
    const float L = s.length;
    const float baseY = s.radius * 0.55f;
    const float zLE = -0.20f * L, zTE = -0.49f * L;
    const float back = height * std::tan(42.f * kDeg);
    const float dx = height * std::sin(cant * kDeg) * (x < 0 ? -1.f : 1.f);
    const float h = height * std::cos(cant * kDeg);
    Vec3 rootLE(x, baseY, zLE), rootTE(x, baseY, zTE), tipLE(x + dx, baseY + h, zLE - back), tipTE(x + dx, baseY + h, zLE - back - 0.09f * L);
    // The thickness direction is turned by the same cant, which keeps it at right angles to the
    // leaning fin.
    lowpoly::Panel(m, rootLE, rootTE, tipLE, tipTE, 0.16f, Vec3(std::cos(cant * kDeg), -std::sin(cant * kDeg) * (x < 0 ? -1.f : 1.f), 0.f), c);
}
}  // namespace

// Surface and mount lists have a fixed side order: elevators are added right then left, while prim
// and sec hold left then right in pairs. Code that indexes them depends on this.
JetParts BuildJet(const FighterShape& s, int sides) {
    JetParts j;
    const float L = s.length, r = s.radius;
    const bool twin = s.engines >= 2;
    const Color paint = s.paint, accent = s.accent, metal(0.22f, 0.22f, 0.24f), dark = Darker(s.paint, 0.75f);

    // Fuselage: pointed nose, the widest part at the intakes, a wider tail for two engines.
    const float tailW = twin ? r * 1.25f : r * 0.85f;
    // Sections run from nose to tail, and the last one ends at -0.5 of the length, where the
    // nozzles are placed further down.
    lowpoly::Loft(j.body,
                  {{0.5f * L, 0.f, 0.f, -0.05f * r},
                   {0.42f * L, 0.28f * r, 0.3f * r, -0.02f * r},
                   {0.3f * L, 0.62f * r, 0.66f * r, 0.f},
                   {0.14f * L, 0.9f * r, 0.9f * r, 0.f},
                   {0.0f * L, (twin ? 1.35f : 1.1f) * r, 0.92f * r, -0.05f * r},
                   {-0.3f * L, (twin ? 1.3f : 1.0f) * r, 0.85f * r, 0.f},
                   {-0.5f * L, tailW, 0.7f * r, 0.f}},
                  sides, paint);
    // Intakes on the sides.
    for (float side : {-1.f, 1.f})
        lowpoly::Box(j.body, Vec3(side * (twin ? 1.2f : 0.95f) * r, -0.2f * r, 0.06f * L), Vec3(0.5f * r, 0.9f * r, 0.16f * L), dark);
    // Canopy.
    lowpoly::Loft(j.canopy,
                  {{0.31f * L, 0.02f, 0.02f, 0.55f * r},
                   {0.24f * L, 0.36f * r, 0.42f * r, 0.68f * r},
                   {0.12f * L, 0.34f * r, 0.38f * r, 0.7f * r},
                   {0.02f * L, 0.02f, 0.02f, 0.62f * r}},
                  std::max(5, sides - 2), Color(1.f, 1.f, 1.f));

    // Wings.
    const float wingZ = (s.wing == "delta" || s.wing == "diamond") ? -0.14f * L : -0.04f * L;
    const float wingY = -0.25f * r;
    auto panels = WingPanels(s, wingZ, wingY);
    // The minimum keeps wings with a short root chord from becoming paper thin; the default chord
    // of 4 gives 0.24.
    const float thick = std::max(0.18f, s.rootChord * 0.06f);
    j.swing = s.wing == "swing";
    if (j.swing) {
        // A fixed glove, and the outer panels on pivots.
        Planform glove{Vec3(r * 0.8f, wingY, wingZ + s.rootChord * 0.9f), Vec3(r * 0.8f, wingY, wingZ - s.rootChord * 0.6f),
                       Vec3(r * 1.9f, wingY, wingZ - s.rootChord * 0.1f), Vec3(r * 1.9f, wingY, wingZ - s.rootChord * 0.5f)};
        PanelPair(j.body, glove, thick, paint);
        // The pivot at 1.7 radii lies inside the glove, which reaches 1.9, so the outer panel
        // overlaps the glove and the joint stays covered.
        const Vec3 pivotR(r * 1.7f, wingY, wingZ - s.rootChord * 0.25f);
        const float x1 = s.span * 0.5f;
        const float zt = pivotR.z + 0.4f * s.rootChord - (x1 - pivotR.x) * std::tan(s.sweep * kDeg);
        Planform outer{pivotR + Vec3(0, 0, 0.45f * s.rootChord), pivotR - Vec3(0, 0, 0.45f * s.rootChord),
                       Vec3(x1, wingY, zt), Vec3(x1, wingY, zt - s.tipChord)};
        lowpoly::Panel(j.wingR.mesh, outer.rootLE, outer.rootTE, outer.tipLE, outer.tipTE, thick, Vec3(0, 1, 0), paint);
        lowpoly::Panel(j.wingL.mesh, MirrorX(outer.rootLE), MirrorX(outer.rootTE), MirrorX(outer.tipLE), MirrorX(outer.tipTE),
                       thick, Vec3(0, 1, 0), paint);
        j.wingR.pivot = pivotR;
        j.wingL.pivot = MirrorX(pivotR);
        j.tipR = Vec3(x1, wingY, zt - s.tipChord * 0.5f);
        j.tipL = MirrorX(j.tipR);
        // The flaps hang on the fixed glove, so they do not turn with the outer panels.
        j.flapsR.push_back(TrailingStrip(glove, 0.1f, 0.9f, s.rootChord * 0.2f, thick * 0.6f, accent, false));
        j.flapsL.push_back(TrailingStrip(glove, 0.1f, 0.9f, s.rootChord * 0.2f, thick * 0.6f, accent, true));
    } else {
        for (const Planform& p : panels) PanelPair(j.body, p, thick, paint);
        const Planform& last = panels.back();
        j.tipR = (last.tipLE + last.tipTE) * 0.5f;
        j.tipL = MirrorX(j.tipR);
        const Planform& inner = panels.front();
        // A floor of 0.4 keeps the strips visible on small wings; a root chord of 4 gives 0.56.
        const float flapChord = std::max(0.4f, s.rootChord * 0.14f);
        if (s.wing == "delta" || s.wing == "diamond") {
            // No tailplane: elevons inboard, flaperons outboard.
            j.elevators.push_back(TrailingStrip(inner, 0.05f, 0.4f, flapChord, thick * 0.6f, accent, false));
            j.elevators.push_back(TrailingStrip(inner, 0.05f, 0.4f, flapChord, thick * 0.6f, accent, true));
            j.flapsR.push_back(TrailingStrip(last, 0.45f, 0.85f, flapChord, thick * 0.6f, accent, false));
            j.flapsL.push_back(TrailingStrip(last, 0.45f, 0.85f, flapChord, thick * 0.6f, accent, true));
        } else {
            // A cranked wing's inner panel ends at the kink, so its flap may fill 90% of that
            // edge; on a one-panel wing it stops halfway to the tip.
            j.flapsR.push_back(TrailingStrip(inner, 0.05f, panels.size() > 1 ? 0.9f : 0.5f, flapChord, thick * 0.6f, accent, false));
            j.flapsL.push_back(TrailingStrip(inner, 0.05f, panels.size() > 1 ? 0.9f : 0.5f, flapChord, thick * 0.6f, accent, true));
        }
    }
    const bool tailplane = !(s.wing == "delta" || s.wing == "diamond");
    if (tailplane) {
        // All-moving tailplanes, one per side, turning about their quarter chord.
        const float rc = 0.15f * L, x0 = r * 0.75f, x1 = std::max(x0 + 1.f, s.span * 0.28f);
        const float zLE = -0.33f * L, zTip = zLE - (x1 - x0) * std::tan(40.f * kDeg);
        Planform tp{Vec3(x0, 0.f, zLE), Vec3(x0, 0.f, zLE - rc), Vec3(x1, 0.f, zTip), Vec3(x1, 0.f, zTip - 0.06f * L)};
        for (bool left : {false, true}) {
            JetSurface e;
            auto X = [&](Vec3 v) { return left ? MirrorX(v) : v; };
            lowpoly::Panel(e.mesh, X(tp.rootLE), X(tp.rootTE), X(tp.tipLE), X(tp.tipTE), 0.14f, Vec3(0, 1, 0), paint);
            // The hinge lies 0.3 of the root chord behind the leading edge: at length 14 the chord
            // is 2.1, so 0.63 back.
            e.pivot = X(Vec3(x0, 0.f, zLE - rc * 0.3f));
            j.elevators.push_back(std::move(e));
        }
    }
    if (s.canards) {
        const float zc = 0.2f * L, c = 0.11f * L, x0 = r * 0.8f, x1 = r + 0.16f * s.span;
        Planform cp{Vec3(x0, 0.1f * r, zc), Vec3(x0, 0.1f * r, zc - c), Vec3(x1, 0.1f * r, zc - c * 0.9f), Vec3(x1, 0.1f * r, zc - c * 1.3f)};
        // Canards become part of the body mesh and have no pivot, so they cannot be turned
        // separately.
        PanelPair(j.body, cp, 0.12f, accent);
    }
    // Fins.
    if (s.tail == "twin") {
        const float cant = s.wing == "diamond" ? 32.f : 14.f;
        const float h = s.wing == "diamond" ? 0.13f * L : 0.17f * L;
        for (float side : {-1.f, 1.f}) Fin(j.body, s, side * r * 0.8f, cant, h, accent);
        // With two fins this is taken from the right one.
        j.finTop = Vec3(r * 0.8f + h * std::sin(cant * kDeg), r * 0.55f + h, -0.45f * L);
    } else {
        const float h = 0.22f * L;
        Fin(j.body, s, 0.f, 0.f, h, accent);
        j.finTop = Vec3(0.f, r * 0.55f + h, -0.2f * L - h * std::tan(42.f * kDeg) - 0.04f * L);
    }
    // Engines.
    j.nozzleRadius = twin ? r * 0.5f : r * 0.62f;
    if (twin) j.nozzles = {Vec3(-r * 0.6f, 0.f, -0.5f * L), Vec3(r * 0.6f, 0.f, -0.5f * L)};
    else j.nozzles = {Vec3(0.f, 0.f, -0.5f * L)};
    // The metal runs from 0.6 behind the nozzle point to 0.3 ahead of it, into the tail, so no gap
    // shows at the joint.
    for (const Vec3& n : j.nozzles)
        lowpoly::Frustum(j.body, Vec3(n.x, n.y, n.z - 0.6f), n.z + 0.3f, j.nozzleRadius * 1.1f, j.nozzleRadius, sides, metal);

    // Mount points.
    j.turret = Vec3(r * 0.7f, 0.1f * r, 0.3f * L);
    const float hang = wingY - 0.45f;
    if (j.swing) {
        // On a swing wing the mounts stay inboard of the pivot at 1.7 radii or under the belly, so
        // turning the panels does not carry them away.
        j.prim = {Vec3(-r * 1.4f, hang, wingZ), Vec3(r * 1.4f, hang, wingZ)};
        j.sec = {Vec3(-r * 0.5f, -r - 0.2f, 0.12f * L), Vec3(r * 0.5f, -r - 0.2f, 0.12f * L),
                 Vec3(-r * 0.5f, -r - 0.2f, -0.15f * L), Vec3(r * 0.5f, -r - 0.2f, -0.15f * L)};
    } else {
        // Finds a point under the wing at a fraction of the panel span. On a one-panel wing t
        // equals frac: 0.3 on the default shape gives x 1.98 and z about -0.66.
        auto under = [&](float frac) {
            const Planform& p = panels.front();
            const float x = r * 0.8f + frac * (s.span * 0.5f - r * 0.8f);
            // Measured along the inner panel, so on a cranked wing 0.55 becomes about 1.72; the
            // clamp below then holds the leading edge at the kink. The 0.01 floor prevents
            // division by zero.
            const float t = (x - p.rootLE.x) / std::max(0.01f, p.tipLE.x - p.rootLE.x);
            const float z = p.rootLE.z + (std::min(t, 1.f)) * (p.tipLE.z - p.rootLE.z) - s.rootChord * 0.35f * (1.f - 0.5f * t);
            return Vec3(x, hang, z);
        };
        j.prim = {MirrorX(under(0.3f)), under(0.3f)};
        j.sec = {MirrorX(under(0.55f)), under(0.55f), MirrorX(under(0.75f)), under(0.75f)};
    }
    return j;
}
