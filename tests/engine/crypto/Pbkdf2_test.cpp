/*
 * Derives keys for published test vectors, compares them as lower-case hex, and checks that zero
 * iterations give no key.
 */
#include "engine/crypto/Pbkdf2.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace {
std::string Hex(const engine::Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto x : b) {
        // High nibble first, and a leading zero is kept: 0x0c becomes "0c".
        s += digits[x >> 4];
        s += digits[x & 15];
    }
    return s;
}

// RFC 6070 (the 16777216-iteration vector is left out for time).
TEST(Pbkdf2HmacSha1, Rfc6070Vectors) {
    using namespace std::string_literals;
    // Password and salt are std::string because the last vector has a zero byte inside: with the s
    // suffix "pass\0word" keeps its 9 bytes, where a C string would end after 4. The 25-byte case
    // is longer than one 20-byte SHA-1 output, so it needs a second block cut to 5 bytes.
    struct Case {
        std::string pass, salt;
        int iterations;
        std::size_t length;
        const char* hex;
    } cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        const auto key = engine::Pbkdf2HmacSha1(engine::AsBytes(c.pass), engine::AsBytes(c.salt), c.iterations, c.length);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(Hex(*key), c.hex) << c.pass << " / " << c.iterations;
    }
}

TEST(Pbkdf2HmacSha1, RejectsZeroIterations) {
    engine::Log::SetEchoToStderr(false);
    EXPECT_FALSE(engine::Pbkdf2HmacSha1(engine::AsBytes("p"), engine::AsBytes("s"), 0, 32).has_value());
    engine::Log::SetEchoToStderr(true);
}

}  // namespace
