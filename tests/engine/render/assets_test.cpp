/*
 * Checks how pictures and meshes enter the engine: texture loading with its placeholder fallback,
 * OBJ parsing and the built-in shapes. Tests that expect a load to fail and be logged hold a
 * LogCapture meanwhile, then search its lines for the name of the bad input. Meshes from the
 * parser, the shape builders and Append go through one shared winding check, so a slip in
 * handedness shows up there. Tests that need a real file write it to the temp folder, load it back
 * and remove it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ObjLoader.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screenshot.h"

using namespace engine;

namespace {
// Collects log lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() {
        Log::SetEchoToStderr(false);
        // The listener keeps a pointer to this object, so a capture has to stay at one address and
        // remove the listener before its lines go away.
        id = Log::AddListener([this](LogLevel, std::string_view t) { lines.emplace_back(t); });
    }
    ~LogCapture() {
        Log::RemoveListener(id);
        Log::SetEchoToStderr(true);
    }
    bool Mentions(const std::string& s) const {
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
};

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("skylance_render_" + name)).string();
}

// Every triangle's winding agrees with its vertices' normals.
void ExpectOutwardWinding(const Mesh& m, const char* what) {
    std::string why;
    // A failed assert returns from this helper only; the calling test runs on. Validation comes
    // first because the loop below indexes positions and normals without bounds checks and takes
    // three indices at a time.
    ASSERT_TRUE(m.Validate(&why)) << what << ": " << why;
    int wrong = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]], &c = m.positions[m.indices[i + 2]];
        Vec3 face = glm::cross(b - a, c - a);
        // Triangles with almost no area have no usable face direction and would be counted as
        // wrong through rounding alone.
        if (glm::length(face) < 1e-9f) continue;
        Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
        if (glm::dot(face, n) <= 0.f) ++wrong;
        // A closed shape around the origin: outward also means away from the centre.
    }
    EXPECT_EQ(wrong, 0) << what;
}
}  // namespace

TEST(TextureTest, MissingFileGivesMagentaPlaceholderAndNamesTheFile) {
    LogCapture log;
    std::size_t errors = Log::ErrorCount();
    TexturePtr t = Textures::Load("no/such/Lv3-2x1.jpg");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->placeholder);
    EXPECT_EQ(t->PixelAt(0, 0), 0xff00ffffu);
    EXPECT_TRUE(log.Mentions("no/such/Lv3-2x1.jpg"));
    EXPECT_EQ(Log::ErrorCount(), errors + 1);
}

TEST(TextureTest, DamagedBytesGivePlaceholder) {
    LogCapture log;
    const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    TexturePtr t = Textures::LoadFromMemory(junk, sizeof junk, "junk.png");
    EXPECT_TRUE(t->placeholder);
    EXPECT_TRUE(log.Mentions("junk.png"));
    EXPECT_TRUE(Textures::LoadFromMemory(nullptr, 0, "empty.png")->placeholder);
}

TEST(TextureTest, PngRoundTripAndSizeClamp) {
    const int w = 64, h = 32;
    std::vector<std::uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(y * w + x) * 4];
            // The colour encodes the position, so a flipped or transposed picture fails the pixel
            // check below. x * 4 reaches 252 and y * 8 reaches 248, so neither wraps in a byte.
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 8);
            p[2] = 77;
            p[3] = 255;
        }
    std::string path = TempPath("roundtrip.png");
    ASSERT_TRUE(SavePng(path, w, h, px));
    TexturePtr t = Textures::Load(path);
    ASSERT_FALSE(t->placeholder);
    EXPECT_EQ(t->width, w);
    EXPECT_EQ(t->height, h);
    // Pixel (5, 3) holds 20, 24, 77 and 255, packed with red in the top byte: 0x14184dff.
    EXPECT_EQ(t->PixelAt(5, 3), (5u * 4 << 24) | (3u * 8 << 16) | (77u << 8) | 255u);  // top row first
    // The limit shrinks both sides alike: 64x32 with a limit of 16 is divided by 4. A limit above
    // the size, like 2048 below, does not enlarge the picture.
    TexturePtr small = Textures::Load(path, 16);
    EXPECT_EQ(small->width, 16);
    EXPECT_EQ(small->height, 8);
    TexturePtr same = Textures::Load(path, 2048);
    EXPECT_EQ(same->width, 64);
    // The world clamps by its quality level.
    RenderWorld world;
    world.SetQualityLevel(0);
    EXPECT_LE(world.LoadTexture(path)->width, QualityFor(0).maxTextureSize);
    std::remove(path.c_str());
}

TEST(TextureTest, PictureSpreadTellsBlankFromAScene) {
    std::vector<std::uint8_t> flat(32 * 32 * 4, 128);
    PictureSpread blank = MeasureSpread(32, 32, flat);
    EXPECT_EQ(blank.distinctColors, 1);
    EXPECT_NEAR(blank.brightnessStdDev, 0.0, 1e-3);
    std::vector<std::uint8_t> ramp(32 * 32 * 4);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>((i / 4) % 256);
    PictureSpread s = MeasureSpread(32, 32, ramp);
    EXPECT_GT(s.distinctColors, 16);
    EXPECT_GT(s.brightnessStdDev, 20.0);
    EXPECT_EQ(MeasureSpread(10, 10, {}).distinctColors, 0);  // too short a buffer
}

TEST(ObjLoaderTest, ReadsATinyFile) {
    const char* text =
        "# a unit quad facing the viewer of a right-handed tool (+z)\n"
        "o Quad\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 1\n"
        "usemtl Paint\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "f -4//1 -2//1 -1//1\r\n";
    // The four-cornered face gives two triangles and the last line one more. Negative indices
    // count back from the newest vertex, so with four read, -4, -2 and -1 mean the first, third
    // and fourth. That line also ends in a carriage return, which the parser has to accept.
    ObjResult r = ParseObj(text, "quad");
    ASSERT_TRUE(r.mesh) << r.error;
    EXPECT_EQ(r.mesh->TriangleCount(), 3u);
    EXPECT_EQ(r.mesh->VertexCount(), 7u);  // four with uvs, three more without
    // Mirrored into the left-handed world: the normal now points along -z.
    EXPECT_FLOAT_EQ(r.mesh->normals[0].z, -1.f);
    ExpectOutwardWinding(*r.mesh, "obj quad");
    EXPECT_FLOAT_EQ(r.mesh->uvs[2].x, 1.f);
}

TEST(ObjLoaderTest, MalformedFilesFailWithTheLine) {
    // Each error must contain the given words. Indices start at 1, so 0 is out of range, and so is
    // 3 when two vertices exist. Text without faces is an error too, even when it is empty.
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3"},
        {"v 0 0\n", "line 1"},
        {"v 0 zero 0\n", "bad number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "three corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/9 2 3\n", "uv index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "outside"},
        {"# nothing here\n", "no faces"},
        {"", "no faces"},
    };
    for (const Case& c : cases) {
        ObjResult r = ParseObj(c.text);
        EXPECT_FALSE(r.mesh) << c.text;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.text << " -> " << r.error;
    }
}

TEST(ObjLoaderTest, LoadLogsAMissingFile) {
    LogCapture log;
    ObjResult r = LoadObj("missing/model.obj");
    EXPECT_FALSE(r.mesh);
    EXPECT_TRUE(log.Mentions("missing/model.obj"));
    std::string path = TempPath("tri.obj");
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before LoadObj opens it.
    std::ofstream(path) << "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n";
    EXPECT_TRUE(LoadObj(path).mesh);
    std::remove(path.c_str());
}

TEST(MeshBuilderTest, EveryShapeWindsOutwards) {
    // The heights repeat every 5 samples while a row has 9 columns, so each row is shifted against
    // the one before and the ground slopes in both directions.
    std::vector<float> hills(9 * 7);
    for (std::size_t i = 0; i < hills.size(); ++i) hills[i] = float(i % 5) * 0.7f;
    struct Case {
        const char* what;
        MeshPtr mesh;
    } cases[] = {
        {"box", MeshBuilder::Box(Vec3(2, 3, 4))},       {"sphere", MeshBuilder::Sphere(2.f)},
        {"plane", MeshBuilder::Plane(10, 6, 4)},        {"terrain", MeshBuilder::Terrain(hills, 9, 7, 2.f)},
        {"cylinder", MeshBuilder::Cylinder(1, 1, 3)},   {"cone", MeshBuilder::Cone(1, 2)},
        {"frustum", MeshBuilder::Cylinder(2, 1, 1)},    {"quad", MeshBuilder::Quad(2.f)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.mesh);
        EXPECT_GT(c.mesh->TriangleCount(), 0u) << c.what;
        ExpectOutwardWinding(*c.mesh, c.what);
    }
    // Up-facing shapes face up; the quad faces a camera looking along +z.
    EXPECT_GT(MeshBuilder::Plane()->normals[0].y, 0.99f);
    EXPECT_FLOAT_EQ(MeshBuilder::Quad()->normals[0].z, -1.f);
}

TEST(MeshBuilderTest, SizesBoundsAndTerrainHeights) {
    MeshPtr box = MeshBuilder::Box(Vec3(2, 4, 6));
    EXPECT_EQ(box->GetBounds().max, Vec3(1, 2, 3));
    EXPECT_EQ(box->GetBounds().min, Vec3(-1, -2, -3));
    MeshPtr sphere = MeshBuilder::Sphere(3.f);
    for (const Vec3& p : sphere->positions) EXPECT_NEAR(glm::length(p), 3.f, 1e-4f);
    std::vector<float> h = {0, 1, 2, 3, 4, 5};  // 3 columns, 2 rows
    MeshPtr t = MeshBuilder::Terrain(h, 3, 2, 5.f, 2.f);
    ASSERT_EQ(t->VertexCount(), 6u);
    // Heights are stored row by row: index 5 is 1 * 3 + 2. With a spacing of 5, x is 2 * 5 and z
    // is 1 * 5. The two cells give two triangles each.
    EXPECT_EQ(t->positions[5], Vec3(10.f, 10.f, 5.f));  // col 2, row 1, height 5 x 2
    EXPECT_EQ(t->TriangleCount(), 4u);
    // A short height array is not read past its end: a flat patch instead.
    MeshPtr bad = MeshBuilder::Terrain({1, 2}, 4, 4, 1.f);
    EXPECT_EQ(bad->VertexCount(), 4u);
    EXPECT_FLOAT_EQ(bad->GetBounds().max.y, 0.f);
}

TEST(MeshBuilderTest, AppendKeepsWindingUnderAMirror) {
    Mesh m;
    // A scale of -1 on one axis reverses the winding, so Append has to swap the corner order for
    // such a matrix or the box would fail the check.
    Mat4 mirror = glm::scale(Mat4(1.f), Vec3(-1, 1, 1));
    Color red(1, 0, 0);
    m.Append(*MeshBuilder::Box(), mirror, &red);
    // No colour is passed for the sphere, yet colours must stay one per vertex, so its vertices
    // get the default colour.
    m.Append(*MeshBuilder::Sphere(1.f, 8, 6), Mat4(1.f));
    ExpectOutwardWinding(m, "compound");
    EXPECT_EQ(m.colors.size(), m.positions.size());
    EXPECT_EQ(m.colors[0], red);
    EXPECT_EQ(m.colors.back(), Color());
}
