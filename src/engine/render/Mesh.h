#pragma once
// A triangle mesh kept on the CPU. The GL renderer uploads it on first use and
// again whenever Touch() bumped its version (run-time meshes, terrain patches).
// Winding: cross(b - a, c - a) points out of the surface (clockwise as seen).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"

namespace engine {

struct Bounds {
    Vec3 min{0.f};
    Vec3 max{0.f};
    Vec3 Center() const { return (min + max) * 0.5f; }
    float Radius() const { return glm::length(max - min) * 0.5f; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;   // one per position (may be empty: flat normals are made)
    std::vector<Vec2> uvs;       // one per position, or empty
    std::vector<Color> colors;   // one per position, or empty (white)
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    const Bounds& GetBounds() const { return bounds_; }
    std::uint64_t Version() const { return version_; }

    // Recomputes bounds and fills missing attributes; call after editing the arrays.
    void Touch();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Appends another mesh transformed by m (used to build compound shapes).
    void Append(const Mesh& other, const Mat4& m = Mat4(1.f), const Color* tint = nullptr);
    // False (and a reason) when indices point outside the vertices or arrays disagree.
    bool Validate(std::string* why = nullptr) const;

private:
    Bounds bounds_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
