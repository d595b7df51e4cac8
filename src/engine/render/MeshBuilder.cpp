/*
 * Generates meshes by filling positions, normals and uvs in step, one entry of each per vertex,
 * and then adding triangles that index them. The shape builders end in Finish, directly or through
 * another builder, and Finish corrects the winding from the normals before it calls Touch. A
 * builder therefore has to get its normals right, while the order of its triangle corners may be
 * either way round. Plane reshapes the grid made by Terrain, and Cone is a Cylinder with no top
 * radius.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine::MeshBuilder {
namespace {
void AddQuad(Mesh& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    // Taken before the pushes, so the indices refer to this quad's own four vertices whatever the
    // mesh already holds.
    auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const Vec3& p : {p0, p1, p2, p3}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    // Same order as p0 to p3: v rises from p0 to p1 and u rises from p1 to p2.
    m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Triangles of a (cols x rows) vertex grid laid out row by row starting at base.
void GridIndices(Mesh& m, std::uint32_t base, int cols, int rows) {
    // The last row and column start no cell, hence the + 1 in both conditions. With base 0 and
    // cols 3, the cell at r 0, c 1 has i 1, right 2, up 4 and diag 5, giving triangles (1, 4, 5)
    // and (1, 5, 2).
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            std::uint32_t i = base + static_cast<std::uint32_t>(r * cols + c);
            std::uint32_t right = i + 1, up = i + static_cast<std::uint32_t>(cols), diag = up + 1;
            m.indices.insert(m.indices.end(), {i, up, diag, i, diag, right});
        }
}

// The normals must be complete by now, because the winding is derived from them.
MeshPtr Finish(MeshPtr m, const char* name) {
    m->name = name;
    OrientToNormals(*m);
    m->Touch();
    return m;
}
}  // namespace

// The cross product gives the side a triangle faces, and a negative dot product with the sum of
// its corner normals means it faces the wrong way; swapping two corners turns it round. In Box the
// +x quad arrives facing -x and is flipped, while the -x quad is kept.
void OrientToNormals(Mesh& mesh) {
    // Without one normal per position there is nothing to compare against, so the mesh is left as
    // it is.
    if (mesh.normals.size() != mesh.positions.size()) return;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // A triangle with an index past the vertices is passed over rather than read out of
        // bounds.
        if (std::max({a, b, c}) >= mesh.positions.size()) continue;
        Vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        Vec3 avg = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::dot(face, avg) < 0.f) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

MeshPtr Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Each face gets four vertices of its own, so normals are not shared across edges. The other
    // two axes follow cyclically: for size (2, 4, 6) the +x face has c (1, 0, 0), du (0, 2, 0) and
    // dv (0, 0, 3), so its first corner is (1, -2, -3).
    for (int a = 0; a < 3; ++a)
        for (float s : {1.f, -1.f}) {
            Vec3 n = axes[a] * s;
            Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            Vec3 c = n * h, du = u * h, dv = v * h;
            AddQuad(*m, c - du - dv, c - du + dv, c + du + dv, c + du - dv, n);
        }
    return Finish(m, "Box");
}

MeshPtr Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / rings;
        float phi = v * glm::pi<float>();  // 0 at the bottom pole
        // One column more than segments: the last repeats the positions of the first, but with u 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments;
            float th = u * glm::two_pi<float>();
            Vec3 n(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
            m->positions.push_back(n * radius);
            m->normals.push_back(n);
            m->uvs.emplace_back(u, v);
        }
    }
    GridIndices(*m, 0, segments + 1, rings + 1);
    return Finish(m, "Sphere");
}

MeshPtr Plane(float sizeX, float sizeZ, int divisions) {
    divisions = std::max(divisions, 1);
    // Cells need one more vertex than their count along each side, so 2 divisions make a 3 x 3
    // grid.
    std::vector<float> flat(static_cast<std::size_t>((divisions + 1) * (divisions + 1)), 0.f);
    auto m = Terrain(flat, divisions + 1, divisions + 1, 1.f);
    for (Vec3& p : m->positions) {
        // With a cell size of 1 the grid runs from 0 to divisions. For 2 divisions and sizeX 10, x
        // values 0, 1, 2 become -5, 0, 5. Heights stay zero, so the upward normals remain valid.
        p.x = (p.x / divisions - 0.5f) * sizeX;
        p.z = (p.z / divisions - 0.5f) * sizeZ;
    }
    m->name = "Plane";
    m->Touch();
    return m;
}

MeshPtr Terrain(const std::vector<float>& heights, int cols, int rows, float cellSize, float heightScale) {
    std::vector<float> h = heights;
    // The signs are tested before the product is formed in size_t, so a negative count cannot turn
    // into a huge one. Passing this also guarantees that cols - 1 and rows - 1, the uv divisors
    // below, are not zero.
    if (cols < 2 || rows < 2 || h.size() < static_cast<std::size_t>(cols) * rows) {
        cols = rows = 2;
        h.assign(4, 0.f);
    }
    // Clamping lets border vertices ask for a neighbour outside the grid; they get the border
    // sample instead.
    auto at = [&](int c, int r) {
        c = std::clamp(c, 0, cols - 1);
        r = std::clamp(r, 0, rows - 1);
        return h[static_cast<std::size_t>(r) * cols + c] * heightScale;
    };
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            m->positions.emplace_back(c * cellSize, at(c, r), r * cellSize);
            // Central differences give the slope along x and z.
            float dx = (at(c + 1, r) - at(c - 1, r)) / (2.f * cellSize);
            float dz = (at(c, r + 1) - at(c, r - 1)) / (2.f * cellSize);
            // The normal of a height field leans against its slope: a rise of 1 per unit along x
            // gives about (-0.71, 0.71, 0).
            m->normals.push_back(glm::normalize(Vec3(-dx, 1.f, -dz)));
            m->uvs.emplace_back(static_cast<float>(c) / (cols - 1), static_cast<float>(r) / (rows - 1));
        }
    GridIndices(*m, 0, cols, rows);
    return Finish(m, "Terrain");
}

MeshPtr Cylinder(float radiusBottom, float radiusTop, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    // How far the side normal tilts up: a cone of radius 0.5 and height 1 has slope 0.5. A height
    // of zero or less skips the division.
    float slope = height > 0.f ? (radiusBottom - radiusTop) / height : 0.f;
    for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / segments;
        float th = u * glm::two_pi<float>();
        Vec3 dir(std::cos(th), 0.f, std::sin(th));
        Vec3 n = glm::normalize(Vec3(dir.x, slope, dir.z));
        m->positions.push_back(Vec3(dir.x * radiusBottom, y0, dir.z * radiusBottom));
        m->positions.push_back(Vec3(dir.x * radiusTop, y1, dir.z * radiusTop));
        m->normals.insert(m->normals.end(), {n, n});
        m->uvs.insert(m->uvs.end(), {Vec2(u, 0.f), Vec2(u, 1.f)});
    }
    for (int s = 0; s < segments; ++s) {
        // Vertices come in pairs, bottom at even and top at odd indices, so i + 2 and i + 3 are
        // the next pair round. The extra pair at the seam means no wrap back to zero is needed.
        auto i = static_cast<std::uint32_t>(s * 2);
        m->indices.insert(m->indices.end(), {i, i + 1, i + 3, i, i + 3, i + 2});
    }
    // Caps repeat the rim vertices, since their normals point along y and not outwards. Both caps
    // use the same corner order, and Finish flips the one that disagrees with ny. A radius of zero
    // adds nothing, which is what leaves a cone's tip open to no disc.
    auto cap = [&](float y, float radius, float ny) {
        if (radius <= 0.f) return;
        auto centre = static_cast<std::uint32_t>(m->positions.size());
        m->positions.emplace_back(0.f, y, 0.f);
        m->normals.emplace_back(0.f, ny, 0.f);
        m->uvs.emplace_back(0.5f, 0.5f);
        for (int s = 0; s <= segments; ++s) {
            float th = glm::two_pi<float>() * s / segments;
            m->positions.emplace_back(std::cos(th) * radius, y, std::sin(th) * radius);
            m->normals.emplace_back(0.f, ny, 0.f);
            m->uvs.emplace_back(0.5f + 0.5f * std::cos(th), 0.5f + 0.5f * std::sin(th));
        }
        for (int s = 0; s < segments; ++s) {
            auto a = centre + 1 + static_cast<std::uint32_t>(s);
            m->indices.insert(m->indices.end(), {centre, a, a + 1});
        }
    };
    cap(y0, radiusBottom, -1.f);
    cap(y1, radiusTop, 1.f);
    return Finish(m, radiusTop <= 0.f ? "Cone" : "Cylinder");
}

MeshPtr Cone(float radius, float height, int segments) { return Cylinder(radius, 0.f, height, segments); }

MeshPtr Quad(float size) {
    auto m = std::make_shared<Mesh>();
    float h = size * 0.5f;
    AddQuad(*m, Vec3(-h, -h, 0), Vec3(-h, h, 0), Vec3(h, h, 0), Vec3(h, -h, 0), Vec3(0, 0, -1));
    return Finish(m, "Quad");
}

}  // namespace engine::MeshBuilder
