/*
 * Keeps a mesh's derived data in step with its arrays. Append and direct edits change the arrays;
 * Touch then refreshes bounds, evens out attribute lengths and takes a new version, which tells
 * caches to upload again.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::uint64_t NextVersion() {
    // One counter serves all meshes and starts at 1, leaving 0 for a mesh never touched. Two
    // meshes touched separately therefore never share a version.
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}
}  // namespace

void Mesh::Touch() {
    if (!positions.empty()) {
        // Starts from a real vertex; starting from zero would stretch the box to the origin.
        bounds_.min = bounds_.max = positions[0];
        for (const Vec3& p : positions) {
            bounds_.min = glm::min(bounds_.min, p);
            bounds_.max = glm::max(bounds_.max, p);
        }
    } else {
        bounds_ = {};
    }
    // Normals are rebuilt only when the counts differ. After moving vertices without adding any,
    // call RecalculateNormals before this.
    if (normals.size() != positions.size()) RecalculateNormals();
    if (!uvs.empty() && uvs.size() != positions.size()) uvs.resize(positions.size(), Vec2(0.f));
    if (!colors.empty() && colors.size() != positions.size()) colors.resize(positions.size(), Color());
    version_ = NextVersion();
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0.f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product's length is twice the triangle's area, so larger faces weigh more:
        // legs of 2 and 2 give 4, legs of 1 and 1 give 1.
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        // Vertices in no triangle, or only in degenerate ones, point up instead of dividing by
        // zero.
        n = len > 1e-12f ? n / len : Vec3(0.f, 1.f, 0.f);
    }
}

void Mesh::Append(const Mesh& other, const Mat4& m, const Color* tint) {
    auto base = static_cast<std::uint32_t>(positions.size());
    bool wantColors = !colors.empty() || !other.colors.empty() || tint;
    // Existing vertices are padded first, so the values pushed below line up with their positions.
    if (wantColors && colors.size() < positions.size()) colors.resize(positions.size(), Color());
    bool wantUvs = !uvs.empty() || !other.uvs.empty();
    if (wantUvs && uvs.size() < positions.size()) uvs.resize(positions.size(), Vec2(0.f));
    if (normals.size() < positions.size()) RecalculateNormals();
    // The inverse transpose keeps normals perpendicular under uneven scaling; m must be
    // invertible.
    Mat4 nm = glm::transpose(glm::inverse(m));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(Vec3(m * Vec4(other.positions[i], 1.f)));
        Vec3 n = i < other.normals.size() ? other.normals[i] : Vec3(0.f, 1.f, 0.f);
        normals.push_back(glm::normalize(Vec3(nm * Vec4(n, 0.f))));
        if (wantUvs) uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0.f));
        if (wantColors) colors.push_back(tint ? *tint : (i < other.colors.size() ? other.colors[i] : Color()));
    }
    // With 4 vertices already present, the other mesh's index 0 becomes 4.
    for (std::uint32_t idx : other.indices) indices.push_back(base + idx);
    // A mirroring transform flips the winding; keep the outward convention.
    if (glm::determinant(Mat4(m)) < 0.f) {
        // Starts at the first appended index, so older triangles keep their winding; (4, 5, 6)
        // becomes (4, 6, 5).
        for (std::size_t i = indices.size() - other.indices.size(); i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
    }
    Touch();
}

// Stops at the first problem and writes the reason only on failure. Normals are not checked, and
// an empty mesh passes.
bool Mesh::Validate(std::string* why) const {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (indices.size() % 3 != 0) return fail("index count is not a multiple of three");
    for (std::uint32_t i : indices)
        if (i >= positions.size()) return fail("index outside the vertex array");
    if (!uvs.empty() && uvs.size() != positions.size()) return fail("uv count differs from vertex count");
    if (!colors.empty() && colors.size() != positions.size()) return fail("colour count differs from vertex count");
    return true;
}

}  // namespace engine
