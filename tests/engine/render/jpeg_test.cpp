/*
 * Encodes a generated two-colour picture as JPEG, loads it back through the texture loader with a
 * size limit of 64, and checks its size, channel order and colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"

using namespace engine;

TEST(TextureTest, JpegBytesLoadAndClampLikeATerrainTile) {
    // A 256x128 picture: left half red, right half blue.
    const int w = 256, h = 128;
    std::vector<std::uint8_t> rgba(w * h * 4, 255);
    for (int i = 0; i < w * h; ++i) {
        bool left = (i % w) < w / 2;
        rgba[i * 4] = left ? 220 : 10;
        rgba[i * 4 + 1] = 20;
        rgba[i * 4 + 2] = left ? 10 : 220;
    }
    std::vector<std::uint8_t> jpeg = EncodeJpeg(w, h, rgba);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(jpeg[0], 0xff);  // a JPEG start-of-image marker
    EXPECT_EQ(jpeg[1], 0xd8);
    TexturePtr t = Textures::LoadFromMemory(jpeg.data(), jpeg.size(), "Lv2-0x1.dat", 64);
    ASSERT_FALSE(t->placeholder);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 32);
    // Both samples sit far from the seam at x = 32, where compression and shrinking blend red into
    // blue. Pixels pack red in the top byte and alpha in the lowest.
    std::uint32_t left = t->PixelAt(8, 16), right = t->PixelAt(56, 16);
    EXPECT_GT(left >> 24, 180u);  // red
    EXPECT_LT((left >> 8) & 0xff, 60u);
    EXPECT_GT((right >> 8) & 0xff, 180u);  // blue
    EXPECT_LT(right >> 24, 60u);
    EXPECT_EQ(right & 0xff, 255u);  // opaque
}
