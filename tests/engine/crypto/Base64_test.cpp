#include "engine/crypto/Base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {
using engine::Bytes;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Base64, Rfc4648VectorsBothWays) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::Base64Encode(B(c.plain)), c.encoded);
        const auto back = engine::Base64Decode(c.encoded);
        ASSERT_TRUE(back.has_value()) << c.encoded;
        EXPECT_EQ(*back, B(c.plain));
    }
    // The two symbols past "9": the standard alphabet, not the URL one.
    EXPECT_EQ(engine::Base64Encode(Bytes{0xfb, 0xff, 0xbf}), "+/+/");
}

TEST(Base64, RoundTripsEveryByteAndLength) {
    std::mt19937 rng(1);
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    for (std::size_t n = 0; n <= all.size(); ++n) {
        Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        std::shuffle(part.begin(), part.end(), rng);
        const std::string text = engine::Base64Encode(part);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        const auto back = engine::Base64Decode(text);
        ASSERT_TRUE(back.has_value()) << n;
        EXPECT_EQ(*back, part);
    }
}

TEST(Base64, RejectsMalformedText) {
    const char* bad[] = {
        "Zg=",        // length not a multiple of 4
        "Zg",         // padding missing
        "Z===",       // three pad characters
        "====",       // nothing but padding
        "Zg=a",       // data after padding
        "Z=g=",       // padding inside a group
        "Zm9vYg==Zm9v",  // padding inside the text
        "Zh==",       // unused bits not zero (would mean the same bytes as "Zg==")
        "Zm9=",       // same, one pad
        "Zm-v", "Zm_v",  // URL-safe alphabet
        "Zm9v\n", " Zm9v", "Zm 9v",  // whitespace
        "\xc3\xa9" "AA",  // non-ASCII
    };
    for (const char* text : bad) EXPECT_FALSE(engine::Base64Decode(text).has_value()) << '"' << text << '"';
    EXPECT_FALSE(engine::Base64Decode(std::string("Zm\0v", 4)).has_value());
}

}  // namespace
