/*
 * Draws random bytes and checks their length, that asking for none succeeds with an empty result,
 * and that two draws differ.
 */
#include "engine/crypto/Random.h"

#include <gtest/gtest.h>

TEST(RandomBytes, GivesTheLengthAskedAndFreshBytes) {
    const auto none = engine::RandomBytes(0);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    const auto a = engine::RandomBytes(32);
    const auto b = engine::RandomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    EXPECT_NE(*a, engine::Bytes(32, 0));
}
