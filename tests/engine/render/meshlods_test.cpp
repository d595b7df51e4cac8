// Detail levels by vertex clustering: fewer triangles, errors that bound how
// far the surface moved, and nothing made for meshes too small to gain.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshLods.h"

using namespace engine;

TEST(MeshLods, LevelsShrinkWhileTheirErrorsBoundTheMove) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        bool expectLevels;
    } cases[] = {
        {"sphere", MeshBuilder::Sphere(1.f, 32, 16), true},
        {"dense plane", MeshBuilder::Plane(10.f, 10.f, 40), true},
        {"cylinder", MeshBuilder::Cylinder(1.f, 0.5f, 6.f, 48), true},
        {"a box is too small to gain", MeshBuilder::Box(), false},
    };
    for (const Case& c : cases) {
        const std::vector<MeshLod> lods = MeshLods::Build(*c.mesh);
        EXPECT_EQ(!lods.empty(), c.expectLevels) << c.name;
        std::size_t last = c.mesh->TriangleCount();
        float lastError = 0.f;
        for (const MeshLod& l : lods) {
            ASSERT_TRUE(l.mesh) << c.name;
            EXPECT_TRUE(l.mesh->Validate()) << c.name;
            EXPECT_LE(l.mesh->TriangleCount() * 4, last * 3) << c.name;
            EXPECT_GE(l.error, lastError) << c.name;
            EXPECT_GT(l.mesh->TriangleCount(), 0u) << c.name;
            last = l.mesh->TriangleCount();
            lastError = l.error;
            // Every kept vertex lies within the error of one of the full mesh's vertices' new places,
            // so the bounds move by at most the error.
            const Bounds& a = c.mesh->GetBounds();
            const Bounds& b = l.mesh->GetBounds();
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(std::fabs(a.min[k] - b.min[k]), l.error + 1e-4f) << c.name;
                EXPECT_LE(std::fabs(a.max[k] - b.max[k]), l.error + 1e-4f) << c.name;
            }
        }
    }
}

TEST(MeshLods, ClusterErrorIsTheFarthestVertexMoveAndWithinTheCell) {
    const MeshPtr sphere = MeshBuilder::Sphere(2.f, 24, 12);
    for (float cell : {0.1f, 0.5f, 1.f, 2.f}) {
        float error = -1.f;
        const MeshPtr m = MeshLods::Cluster(*sphere, cell, &error);
        EXPECT_GE(error, 0.f);
        EXPECT_LE(error, cell * std::sqrt(3.f) + 1e-4f) << cell;
        // Each new vertex is the mean of its cell: on or inside the sphere, never far outside it.
        for (const Vec3& p : m->positions) EXPECT_LE(glm::length(p), 2.f + 1e-3f) << cell;
    }
    // No cell at all leaves the mesh as it was.
    float none = -1.f;
    EXPECT_EQ(MeshLods::Cluster(*sphere, 0.f, &none)->TriangleCount(), sphere->TriangleCount());
    EXPECT_EQ(none, 0.f);
}

TEST(MeshLods, FlatFacesKeepTheirOwnNormals) {
    // A box's faces meet at right angles: merging by cell alone would round the corners' normals.
    Mesh box = *MeshBuilder::Box();
    Mesh many;
    for (int i = 0; i < 8; ++i) many.Append(box, glm::translate(Mat4(1.f), Vec3(float(i) * 0.01f, 0.f, 0.f)));
    many.Touch();
    const MeshPtr m = MeshLods::Cluster(many, 0.2f);
    ASSERT_FALSE(m->indices.empty());
    for (const Vec3& n : m->normals) {
        const Vec3 a = glm::abs(n);
        EXPECT_NEAR(std::max({a.x, a.y, a.z}), 1.f, 1e-4f);
    }
}
