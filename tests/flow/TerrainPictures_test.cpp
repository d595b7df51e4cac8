// The terrain-picture rule: one threshold (512000 bytes) for use and fetch,
// only from level 2, bad pictures logged and ignored.
#include <gtest/gtest.h>

#include "engine/platform/MemoryStorage.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"
#include "flow/LevelManager.h"
#include "flow/StaticTerrain.h"
#include "flow/TerrainPictures.h"
#include "support/SceneFixture.h"

namespace {
// A real JPEG padded with zeros after its end marker up to `size` bytes.
std::vector<std::uint8_t> PaddedJpeg(std::size_t size) {
    std::vector<std::uint8_t> rgba(64 * 32 * 4);
    // The factor 7 wraps at 256 (i = 37 gives 259, stored as 3), so the picture has varied content
    // instead of one flat colour.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 7);
    std::vector<std::uint8_t> jpeg = engine::EncodeJpeg(64, 32, rgba);
    // The encoded picture has to be shorter than the wanted size. Otherwise the resize below would
    // cut off its end instead of padding it, and a case meant as a good picture would fail to
    // decode.
    EXPECT_LT(jpeg.size(), size);
    jpeg.resize(size, 0);
    return jpeg;
}

class Pictures : public testsupport::SceneFixture {
protected:
    LevelManager* MakeLevel(int levelNo) {
        engine::GameObject* go = engine::GameObject::Create("Level");
        go->SetActive(false);
        auto* lm = go->AddComponent<LevelManager>();
        lm->LevelNo = levelNo;
        for (int i = 0; i < 4; ++i) {
            auto* t = engine::GameObject::Create("Tile")->AddComponent<StaticTerrain>();
            // Each tile gets its own material, because the tests expect a new texture on one tile
            // while its neighbours keep theirs.
            t->MatTerrain = engine::Materials::Lit(engine::Color(1, 1, 1));
            t->MatTerrain->SetMainTexture(builtIn);
            lm->MainTerrains.push_back(t);
        }
        return lm;
    }
    // Shared by the tiles of a level. The tests compare texture pointers, so identity with this
    // one means "not replaced".
    engine::TexturePtr builtIn = engine::Textures::Solid(10, 200, 10);
    engine::MemoryStorage storage;
};
}  // namespace

// The second argument is the tile's index in a grid two columns wide: the row is index / 2 and the
// column index % 2, so 3 gives 1x1.
TEST_F(Pictures, FileNamesFollowRowAndColumn) {
    EXPECT_EQ(TerrainPictures::FileName(2, 0), "Lv2-0x0.dat");
    EXPECT_EQ(TerrainPictures::FileName(2, 1), "Lv2-0x1.dat");
    EXPECT_EQ(TerrainPictures::FileName(6, 2), "Lv6-1x0.dat");
    EXPECT_EQ(TerrainPictures::FileName(6, 3), "Lv6-1x1.dat");
}

TEST_F(Pictures, OneThresholdForUseAndFetch) {
    struct Case {
        std::int64_t size;
        bool used;
    } cases[] = {{511999, false}, {512000, true}, {600000, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(storage.WriteBytes("Lv3-0x1.dat", PaddedJpeg(std::size_t(c.size))));
        // NeedsFetch and Load have to stay opposites at the limit. If one used > and the other >=,
        // a file of exactly 512000 bytes would be fetched again and again or never shown.
        EXPECT_EQ(TerrainPictures::NeedsFetch(storage, "Lv3-0x1.dat"), !c.used) << c.size;
        engine::TexturePtr tex = TerrainPictures::Load(storage, 3, 1);
        EXPECT_EQ(tex != nullptr, c.used) << c.size;
        if (tex) {
            EXPECT_EQ(tex->wrap, engine::TextureWrap::Clamp);
            EXPECT_EQ(tex->width, 64);
        }
    }
    EXPECT_TRUE(TerrainPictures::NeedsFetch(storage, "Lv3-1x1.dat")) << "missing";
}

TEST_F(Pictures, OnlyCompletePicturesReplaceTheBuiltInTextureFromLevelTwo) {
    storage.WriteBytes("Lv2-0x0.dat", PaddedJpeg(512000));
    storage.WriteBytes("Lv2-0x1.dat", PaddedJpeg(511999));
    storage.WriteBytes("Lv2-1x0.dat", std::vector<std::uint8_t>(700000, 0x5a));  // long enough, not a picture
    // A complete picture for level 1, so that the 0 expected at the end comes from the level rule
    // and not from a missing file.
    storage.WriteBytes("Lv1-0x0.dat", PaddedJpeg(512000));
    LevelManager* lm = MakeLevel(2);
    // Only tile 0 counts: tile 1 is one byte short, tile 2 has the length but does not decode, and
    // tile 3 has no file.
    EXPECT_EQ(lm->ApplyTerrainPictures(storage), 1);
    EXPECT_NE(lm->MainTerrains[0]->MatTerrain->GetTexture("_MainTex"), builtIn);
    EXPECT_EQ(lm->MainTerrains[1]->MatTerrain->GetTexture("_MainTex"), builtIn);
    EXPECT_EQ(lm->MainTerrains[2]->MatTerrain->GetTexture("_MainTex"), builtIn);
    EXPECT_EQ(lm->MainTerrains[3]->MatTerrain->GetTexture("_MainTex"), builtIn);
    EXPECT_TRUE(Reported({"Lv2-1x0.dat"}));
    bool announced = false;
    for (const auto& line : infos) announced = announced || line.find("Texture Downloaded: Lv2-0x0.dat") != std::string::npos;
    EXPECT_TRUE(announced);

    LevelManager* first = MakeLevel(1);
    EXPECT_EQ(first->ApplyTerrainPictures(storage), 0) << "level 1 never looks for pictures";
    EXPECT_EQ(first->MainTerrains[0]->MatTerrain->GetTexture("_MainTex"), builtIn);
}
