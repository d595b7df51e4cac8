#include "flow/TerrainChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
using engine::Vec3;

// Heights closer than this count as the same: no wall between them.
constexpr float kSame = 1e-4f;

int FloorPowerOfTwo(int n) {
    int p = 1;
    while (p * 2 <= n) p *= 2;
    return p;
}

// Adds a triangle turned so its face points along `facing`.
void AddFacing(engine::Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& facing) {
    const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(face, facing) < 0.f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Adds a point of the grid (column, row) to the mesh with its normal and texture place.
std::uint32_t AddGridPoint(engine::Mesh& m, const TerrainGrid& g, int c, int r) {
    m.positions.emplace_back(float(c) * g.cellX, g.At(c, r), float(r) * g.cellZ);
    m.normals.push_back(g.normals[std::size_t(r) * g.columns + c]);
    m.uvs.emplace_back(float(c) / float(std::max(g.columns - 1, 1)), float(r) / float(std::max(g.rows - 1, 1)));
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// A point of a wall in its border's plane: t along the border (in cells), y its height.
struct WallPoint {
    float t, y;
};

// Fills the polygon `p` (mesh points `ids`), its corners in order along the
// border, by clipping ears: each triangle cut off takes a corner whose
// neighbours it sees without another corner in the way.
void FillWall(engine::Mesh& m, const std::vector<WallPoint>& p, const std::vector<std::uint32_t>& ids,
              const Vec3& face) {
    const auto cross = [&](std::size_t a, std::size_t b, std::size_t c) {
        return (p[b].t - p[a].t) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].t - p[a].t);
    };
    std::vector<std::size_t> left(p.size());
    for (std::size_t k = 0; k < left.size(); ++k) left[k] = k;
    float area = 0.f;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const WallPoint &a = p[k], &b = p[(k + 1) % p.size()];
        area += a.t * b.y - b.t * a.y;
    }
    const float turn = area >= 0.f ? 1.f : -1.f;
    while (left.size() >= 3) {
        const std::size_t n = left.size();
        std::size_t ear = n;
        for (std::size_t k = 0; k < n && ear == n; ++k) {
            const std::size_t a = left[(k + n - 1) % n], b = left[k], c = left[(k + 1) % n];
            if (cross(a, b, c) * turn <= 0.f) continue;
            bool blocked = false;
            for (std::size_t q : left)
                if (q != a && q != b && q != c && cross(a, b, q) * turn >= 0.f && cross(b, c, q) * turn >= 0.f &&
                    cross(c, a, q) * turn >= 0.f)
                    blocked = true;
            if (!blocked) ear = k;
        }
        // Only corners in one line are left (or rounding hid the ear): cut them off flat.
        if (ear == n) ear = 1;
        const std::size_t a = left[(ear + n - 1) % n], b = left[ear], c = left[(ear + 1) % n];
        if (std::fabs(cross(a, b, c)) > 1e-6f) AddFacing(m, ids[a], ids[b], ids[c], face);
        left.erase(left.begin() + std::ptrdiff_t(ear));
    }
}

// Where a coarser border leaves the full grid's border, a wall in the border's
// plane fills the space between them. A neighbour at any level meets the full
// border or walls off to it itself, so the two always close up; the full level
// needs no wall. The gap shows only from the side of the lower surface (from
// the higher one it lies behind that surface), so each piece of wall faces
// that side: into this chunk where its border runs below the full one, out of
// it where it runs above. `drawn(side, full, t)` is the mesh's height at point
// t of a border (sides: low z, high z, low x, high x), given the full border.
template <class Drawn>
void AddWalls(engine::Mesh& m, const TerrainGrid& g, int column, int row, int cells, const Drawn& drawn) {
    struct Border {
        int c0, r0, dc, dr;
        Vec3 out;
    };
    const Border borders[4] = {{column, row, 1, 0, {0.f, 0.f, -1.f}},
                               {column, row + cells, 1, 0, {0.f, 0.f, 1.f}},
                               {column, row, 0, 1, {-1.f, 0.f, 0.f}},
                               {column + cells, row, 0, 1, {1.f, 0.f, 0.f}}};
    std::vector<float> full(std::size_t(cells) + 1);
    for (int side = 0; side < 4; ++side) {
        const Border& b = borders[side];
        for (int t = 0; t <= cells; ++t) full[std::size_t(t)] = g.At(b.c0 + b.dc * t, b.r0 + b.dr * t);
        const auto point = [&](float t, float y) {
            const float c = float(b.c0) + float(b.dc) * t, r = float(b.r0) + float(b.dr) * t;
            const int ci = std::clamp(int(std::lround(c)), 0, g.columns - 1);
            const int ri = std::clamp(int(std::lround(r)), 0, g.rows - 1);
            m.positions.emplace_back(c * g.cellX, y, r * g.cellZ);
            m.normals.push_back(g.normals[std::size_t(ri) * g.columns + ci]);
            m.uvs.emplace_back(c / float(std::max(g.columns - 1, 1)), r / float(std::max(g.rows - 1, 1)));
            return static_cast<std::uint32_t>(m.positions.size() - 1);
        };
        // Facing for a piece whose coarse border lies `rise` above the full one.
        const auto facing = [&](float rise) { return rise > 0.f ? b.out : -b.out; };
        // The wall runs in stretches where the drawn border stays on one side
        // of the full one; each stretch is one polygon between the full
        // border's points and the straight drawn line, filled with as few
        // triangles as it has corners less two.
        std::vector<WallPoint> run;
        float runSide = 0.f;
        const auto close = [&](WallPoint end) {
            run.push_back(end);
            if (runSide != 0.f && run.size() >= 3) {
                std::vector<std::uint32_t> ids;
                for (const WallPoint& q : run) ids.push_back(point(q.t, q.y));
                FillWall(m, run, ids, facing(runSide));
            }
            run.assign(1, end);
            runSide = 0.f;
        };
        float lPrev = 0.f, dPrev = 0.f;
        for (int t = 0; t <= cells; ++t) {
            const float l = drawn(side, full, t), f = full[std::size_t(t)], d = l - f;
            const bool off = std::fabs(d) > kSame;
            if (t == 0) run.assign(1, {0.f, l});
            if (off && runSide != 0.f && (d > 0.f) != (runSide > 0.f)) {
                // The borders cross between this point and the last: the stretch ends there.
                const float k = dPrev / (dPrev - d);
                close({float(t - 1) + k, lPrev + k * (l - lPrev)});
            }
            if (!off) {
                close({float(t), f});
            } else {
                runSide = d;
                run.push_back({float(t), f});
            }
            lPrev = l;
            dPrev = d;
        }
        if (runSide != 0.f) close({float(cells), lPrev});
    }
}

engine::MeshPtr LevelMesh(const TerrainGrid& g, int column, int row, int cells, int step) {
    const int n = cells / step;
    auto m = std::make_shared<engine::Mesh>();
    const auto index = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) AddGridPoint(*m, g, column + i * step, row + j * step);
    const Vec3 up(0.f, 1.f, 0.f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = index(i, j), above = index(i, j + 1), diag = index(i + 1, j + 1),
                                right = index(i + 1, j);
            AddFacing(*m, a, above, diag, up);
            AddFacing(*m, a, diag, right, up);
        }
    if (step > 1)
        AddWalls(*m, g, column, row, cells, [step](int, const std::vector<float>& full, int t) {
            return TerrainChunk::BorderHeight(full, step, t);
        });
    m->name = "TerrainChunk";
    m->Touch();
    return m;
}

// A chunk's grid as a network of right triangles: the square splits along a
// diagonal into two, and every triangle splits at the midpoint of its long
// edge into two halves, down to half cells. A triangle splits when a point of
// that midpoint's family is off by more than the threshold; both triangles on
// a long edge share its midpoint and so split together, which keeps the
// network free of cracks inside the chunk.
class RightTriangles {
public:
    RightTriangles(const TerrainGrid& g, int column, int row, int cells)
        : g_(g), column_(column), row_(row), n_(cells), split_(std::size_t(cells + 1) * (cells + 1), 0.f) {
        // Every triangle of the hierarchy, a depth at a time; then the errors
        // rise from the finest depth up, so a midpoint's error covers its
        // triangles and every split beneath them.
        std::vector<Tri> depth = {{0, 0, n_, n_, n_, 0}, {n_, n_, 0, 0, 0, n_}};
        std::vector<std::vector<Tri>> depths;
        while (!depth.empty()) {
            std::vector<Tri> next;
            for (const Tri& t : depth)
                if (!t.Leaf()) {
                    next.push_back(t.First());
                    next.push_back(t.Second());
                }
            depths.push_back(std::move(depth));
            depth = std::move(next);
        }
        for (auto d = depths.rbegin(); d != depths.rend(); ++d)
            for (const Tri& t : *d) {
                if (t.Leaf()) continue;
                float e = std::max(Error(t), split_[Id(t.Mx(), t.My())]);
                for (const Tri& child : {t.First(), t.Second()})
                    if (!child.Leaf()) e = std::max(e, split_[Id(child.Mx(), child.My())]);
                split_[Id(t.Mx(), t.My())] = e;
            }
    }

    // The largest error any split guards against: at or above it the chunk is two triangles.
    float Coarsest() const { return std::max(split_[Id(n_ / 2, n_ / 2)], 0.f); }

    // The network for a threshold and the largest error its surface shows.
    engine::MeshPtr Mesh(float threshold, float& error) const {
        auto m = std::make_shared<engine::Mesh>();
        std::vector<std::uint32_t> index(split_.size(), kNone);
        // Which points of each border the surface keeps (sides: low z, high z, low x, high x).
        std::vector<char> kept[4];
        for (auto& k : kept) k.assign(std::size_t(n_) + 1, 0);
        const auto vertex = [&](int i, int j) {
            if (j == 0) kept[0][std::size_t(i)] = 1;
            if (j == n_) kept[1][std::size_t(i)] = 1;
            if (i == 0) kept[2][std::size_t(j)] = 1;
            if (i == n_) kept[3][std::size_t(j)] = 1;
            std::uint32_t& k = index[Id(i, j)];
            if (k == kNone) k = AddGridPoint(*m, g_, column_ + i, row_ + j);
            return k;
        };
        error = 0.f;
        const Vec3 up(0.f, 1.f, 0.f);
        std::vector<Tri> open = {{0, 0, n_, n_, n_, 0}, {n_, n_, 0, 0, 0, n_}};
        while (!open.empty()) {
            const Tri t = open.back();
            open.pop_back();
            if (!t.Leaf() && split_[Id(t.Mx(), t.My())] > threshold) {
                open.push_back(t.First());
                open.push_back(t.Second());
                continue;
            }
            error = std::max(error, Error(t));
            AddFacing(*m, vertex(t.ax, t.ay), vertex(t.bx, t.by), vertex(t.cx, t.cy), up);
        }
        // Along a border the surface runs straight between the points it keeps.
        AddWalls(*m, g_, column_, row_, n_, [&kept](int side, const std::vector<float>& full, int t) {
            const std::vector<char>& k = kept[side];
            int t0 = t, t1 = t;
            while (t0 > 0 && !k[std::size_t(t0)]) --t0;
            while (t1 + 1 < int(k.size()) && !k[std::size_t(t1)]) ++t1;
            if (t1 == t0) return full[std::size_t(t)];
            const float f = float(t - t0) / float(t1 - t0);
            return full[std::size_t(t0)] + f * (full[std::size_t(t1)] - full[std::size_t(t0)]);
        });
        m->name = "TerrainChunk";
        m->Touch();
        return m;
    }

private:
    static constexpr std::uint32_t kNone = ~0u;
    // A right triangle by its long edge a-b and its right-angled corner c, in chunk points.
    struct Tri {
        int ax, ay, bx, by, cx, cy;
        int Mx() const { return (ax + bx) / 2; }
        int My() const { return (ay + by) / 2; }
        bool Leaf() const { return std::abs(ax - cx) + std::abs(ay - cy) <= 1; }
        Tri First() const { return {cx, cy, ax, ay, Mx(), My()}; }
        Tri Second() const { return {bx, by, cx, cy, Mx(), My()}; }
    };

    std::size_t Id(int i, int j) const { return std::size_t(j) * std::size_t(n_ + 1) + std::size_t(i); }
    float H(int i, int j) const { return g_.At(column_ + i, row_ + j); }

    // The largest height difference between the grid and the triangle's plane over the points it covers.
    float Error(const Tri& t) const {
        const int x0 = std::min({t.ax, t.bx, t.cx}), x1 = std::max({t.ax, t.bx, t.cx});
        const int y0 = std::min({t.ay, t.by, t.cy}), y1 = std::max({t.ay, t.by, t.cy});
        const auto cross = [](int ux, int uy, int vx, int vy) { return ux * vy - uy * vx; };
        const int area = cross(t.bx - t.ax, t.by - t.ay, t.cx - t.ax, t.cy - t.ay);
        if (area == 0) return 0.f;
        const float ha = H(t.ax, t.ay), hb = H(t.bx, t.by), hc = H(t.cx, t.cy);
        float worst = 0.f;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Barycentric weights of b and c, scaled by the area; a point is inside when all three agree in sign.
                const int wb = cross(x - t.ax, y - t.ay, t.cx - t.ax, t.cy - t.ay);
                const int wc = cross(t.bx - t.ax, t.by - t.ay, x - t.ax, y - t.ay);
                const int wa = area - wb - wc;
                if ((area > 0 && (wa < 0 || wb < 0 || wc < 0)) || (area < 0 && (wa > 0 || wb > 0 || wc > 0))) continue;
                const float fa = float(wa) / float(area), fb = float(wb) / float(area), fc = float(wc) / float(area);
                worst = std::max(worst, std::fabs(fa * ha + fb * hb + fc * hc - H(x, y)));
            }
        return worst;
    }

    const TerrainGrid& g_;
    int column_, row_, n_;
    std::vector<float> split_;  // per point: the error that splits the triangles whose long edge it halves
};
}  // namespace

float TerrainChunk::LevelError(const TerrainGrid& g, int column, int row, int cells, int step) {
    if (step <= 1 || cells < step) return 0.f;
    float worst = 0.f;
    for (int dr = 0; dr <= cells; ++dr)
        for (int dc = 0; dc <= cells; ++dc) {
            const int c0 = column + std::min(dc / step * step, cells - step);
            const int r0 = row + std::min(dr / step * step, cells - step);
            const float u = float(column + dc - c0) / float(step), v = float(row + dr - r0) / float(step);
            const float h0 = g.At(c0, r0), hUp = g.At(c0, r0 + step), hDiag = g.At(c0 + step, r0 + step),
                        hRight = g.At(c0 + step, r0);
            // The same split of each square as the mesh: along its diagonal from (c0, r0).
            const float coarse = v >= u ? h0 + v * (hUp - h0) + u * (hDiag - hUp)
                                        : h0 + u * (hRight - h0) + v * (hDiag - hRight);
            worst = std::max(worst, std::fabs(coarse - g.At(column + dc, row + dr)));
        }
    return worst;
}

float TerrainChunk::BorderHeight(const std::vector<float>& border, int step, int t) {
    const int last = static_cast<int>(border.size()) - 1;
    if (last <= 0) return border.empty() ? 0.f : border[0];
    step = std::clamp(step, 1, last);
    const int t0 = std::min(t / step * step, last - step);
    const float f = float(t - t0) / float(step);
    return border[std::size_t(t0)] + f * (border[std::size_t(t0 + step)] - border[std::size_t(t0)]);
}

namespace {
// The cells of a chunk from (column, row) that the grid holds, rounded down to
// a power of two; 0 when the chunk lies off the grid or the grid is short of data.
int UsableCells(const TerrainGrid& g, int column, int row, int cells) {
    cells = std::min({cells, g.columns - 1 - column, g.rows - 1 - row});
    if (cells < 1 || column < 0 || row < 0 || g.heights.size() < std::size_t(g.columns) * std::size_t(g.rows) ||
        g.normals.size() < g.heights.size())
        return 0;
    return FloorPowerOfTwo(cells);
}
}  // namespace

TerrainChunk TerrainChunk::Build(const TerrainGrid& g, int column, int row, int cells, int levels) {
    TerrainChunk chunk;
    cells = UsableCells(g, column, row, cells);
    if (cells < 1) return chunk;
    std::vector<int> steps;
    for (int s = 1; s <= cells && int(steps.size()) < std::max(levels, 1); s *= 2) steps.push_back(s);
    for (int s : steps) {
        const float e = LevelError(g, column, row, cells, s);
        chunk.errors.push_back(chunk.errors.empty() ? e : std::max(e, chunk.errors.back()));
        chunk.meshes.push_back(LevelMesh(g, column, row, cells, s));
    }
    return chunk;
}

TerrainChunk TerrainChunk::BuildAdaptive(const TerrainGrid& g, int column, int row, int cells,
                                         const std::vector<float>& thresholds) {
    TerrainChunk chunk;
    cells = UsableCells(g, column, row, cells);
    if (cells < 1) return chunk;
    const RightTriangles net(g, column, row, cells);
    // Level 0 is the grid's own surface, merged only where the points lie in one plane.
    float error = 0.f;
    chunk.meshes.push_back(net.Mesh(kSame, error));
    chunk.errors.push_back(0.f);
    for (float threshold : thresholds) {
        if (!(threshold > 0.f) || chunk.meshes.back()->TriangleCount() <= 2) {
            // Nothing left to merge (or no threshold to merge by): the level before serves again.
            chunk.meshes.push_back(chunk.meshes.back());
            chunk.errors.push_back(chunk.errors.back());
            continue;
        }
        engine::MeshPtr m = net.Mesh(threshold, error);
        const bool same = m->TriangleCount() >= chunk.meshes.back()->TriangleCount();
        chunk.meshes.push_back(same ? chunk.meshes.back() : std::move(m));
        chunk.errors.push_back(same ? chunk.errors.back() : std::max(error, chunk.errors.back()));
    }
    return chunk;
}
