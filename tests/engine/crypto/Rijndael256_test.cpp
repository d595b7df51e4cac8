/*
 * Compares the cipher with 32-byte keys and blocks, and its CBC mode with PKCS#7 padding, with a
 * reference from the test support code. Random inputs come from generators with fixed seeds, so a
 * failing round comes back with the same data. The bare block comes first, then whole messages,
 * then refused lengths and pads. A refused decryption returns an empty optional and gives its
 * reason through the last argument.
 */
#include "engine/crypto/Rijndael256.h"

#include <gtest/gtest.h>

#include "engine/crypto/Rijndael256Cbc.h"
#include "support/MCryptRijndael.h"

namespace {
using engine::Bytes;
using engine::CbcFailure;
using engine::Rijndael256;

// A view without a copy: b must hold at least 32 bytes and must outlive the use of the span.
std::span<const std::uint8_t, 32> Span32(const Bytes& b) { return std::span<const std::uint8_t, 32>(b.data(), 32); }

// One CBC block under a zero iv is the bare block cipher.
TEST(Rijndael256, BlockMatchesLibmcryptBothWays) {
    std::mt19937 rng(20261223);
    const Bytes zeroIv(32, 0);
    for (int round = 0; round < 200; ++round) {
        const Bytes key = mcrypt_ref::Random(rng, 32);
        // The first round takes an all-zero block under a random key, the others random blocks.
        const Bytes block = round == 0 ? Bytes(32, 0) : mcrypt_ref::Random(rng, 32);
        const Bytes expected = mcrypt_ref::Cbc(true, key, zeroIv, block);

        Rijndael256 cipher(Span32(key));
        Bytes out(32);
        cipher.EncryptBlock(block.data(), out.data());
        ASSERT_EQ(out, expected) << "round " << round;

        Bytes back(32);
        // Decrypts the reference's output and not our own, so an error made alike in both
        // directions can't cancel itself out.
        cipher.DecryptBlock(expected.data(), back.data());
        ASSERT_EQ(back, block) << "round " << round;
    }
}

TEST(Rijndael256, BlockWorksInPlace) {
    std::mt19937 rng(7);
    const Bytes key = mcrypt_ref::Random(rng, 32);
    const Bytes block = mcrypt_ref::Random(rng, 32);
    Rijndael256 cipher(Span32(key));
    Bytes buf = block, separate(32);
    cipher.EncryptBlock(block.data(), separate.data());
    // Input and output are the same buffer here, so the result is right only if no byte is
    // overwritten while it is still needed.
    cipher.EncryptBlock(buf.data(), buf.data());
    EXPECT_EQ(buf, separate);
    cipher.DecryptBlock(buf.data(), buf.data());
    EXPECT_EQ(buf, block);
}

// Random keys, ivs and lengths (every remainder mod 32, several blocks long).
TEST(Rijndael256Cbc, MatchesLibmcryptWithPkcs7BothWays) {
    std::mt19937 rng(42);
    // The range takes in the empty text and exact multiples of 32, where the padding adds a whole
    // block: 0 bytes encrypt to 32, 32 to 64, and 200 to 224.
    for (std::size_t length = 0; length <= 200; ++length) {
        const Bytes key = mcrypt_ref::Random(rng, 32);
        const Bytes iv = mcrypt_ref::Random(rng, 32);
        const Bytes plain = mcrypt_ref::Random(rng, length);
        const Bytes reference = mcrypt_ref::Cbc(true, key, iv, mcrypt_ref::Pkcs7Pad(plain));

        const Bytes ours = engine::Rijndael256CbcEncrypt(Span32(key), Span32(iv), plain);
        ASSERT_EQ(ours, reference) << "length " << length;

        // Starts with a failure value, so the final check for None shows that success writes the
        // reason too.
        CbcFailure why = CbcFailure::BadPadding;
        const auto back = engine::Rijndael256CbcDecrypt(Span32(key), Span32(iv), reference, &why);
        ASSERT_TRUE(back.has_value()) << "length " << length << ": " << engine::Describe(why);
        ASSERT_EQ(*back, plain) << "length " << length;
        EXPECT_EQ(why, CbcFailure::None);
    }
}

TEST(Rijndael256Cbc, RejectsLengthsThatAreNotWholeBlocks) {
    const Bytes key(32, 1), iv(32, 2);
    struct Case {
        std::size_t length;
        CbcFailure expected;
    } cases[] = {{0, CbcFailure::EmptyInput}, {1, CbcFailure::NotWholeBlocks}, {31, CbcFailure::NotWholeBlocks},
                 {33, CbcFailure::NotWholeBlocks}, {63, CbcFailure::NotWholeBlocks}};
    // The expected reason depends on the length alone; an empty input has a reason of its own
    // although 0 is a multiple of 32.
    for (const auto& c : cases) {
        CbcFailure why = CbcFailure::None;
        EXPECT_FALSE(engine::Rijndael256CbcDecrypt(Span32(key), Span32(iv), Bytes(c.length, 0), &why).has_value())
            << c.length;
        EXPECT_EQ(why, c.expected) << c.length;
    }
}

// The last plain block is written by hand and encrypted by the reference, so
// each case reaches the padding check with exactly the pad it names.
TEST(Rijndael256Cbc, ChecksEveryPadByte) {
    std::mt19937 rng(3);
    const Bytes key = mcrypt_ref::Random(rng, 32);
    const Bytes iv = mcrypt_ref::Random(rng, 32);
    auto block = [](std::uint8_t fill, std::uint8_t last) {
        Bytes b(32, fill);
        b[31] = last;
        return b;
    };
    // The first and last pad bytes are right, so only a check that also looks at the byte between
    // them refuses this block.
    Bytes mismatch = block('a', 3);
    mismatch[29] = 3;  // pad 3 needs bytes 29..31; byte 30 is 'a'
    Bytes fullPad(32, 32);
    Bytes fullPadBroken(32, 32);
    // The wrong byte is the one farthest from the pad length, so the check has to cover all 32.
    fullPadBroken[0] = 31;
    struct Case {
        const char* name;
        Bytes lastBlock;
        // Zero is a success that keeps nothing of the block, so it can't also stand for failure.
        std::optional<std::size_t> keptOfLastBlock;  // none: must fail
    } cases[] = {
        {"pad 1", block('a', 1), 31},
        {"pad 0", block('a', 0), std::nullopt},
        {"pad 33", block(33, 33), std::nullopt},
        {"pad 255", block(255, 255), std::nullopt},
        {"pad 3 with a wrong byte", mismatch, std::nullopt},
        {"full block of pad 32", fullPad, 0},
        {"pad 32 with a wrong first byte", fullPadBroken, std::nullopt},
    };
    for (const auto& c : cases) {
        // With this block the text has 64 bytes, so a pad of 33 would fit into the message
        // although it is longer than a block.
        Bytes plain = mcrypt_ref::Random(rng, 32);  // one ordinary block before
        plain.insert(plain.end(), c.lastBlock.begin(), c.lastBlock.end());
        const Bytes cipherText = mcrypt_ref::Cbc(true, key, iv, plain);
        CbcFailure why = CbcFailure::None;
        const auto out = engine::Rijndael256CbcDecrypt(Span32(key), Span32(iv), cipherText, &why);
        if (c.keptOfLastBlock) {
            ASSERT_TRUE(out.has_value()) << c.name;
            EXPECT_EQ(out->size(), 32 + *c.keptOfLastBlock) << c.name;
            // Walks only the length of out, since plain still has its pad: 63 bytes are compared
            // for pad 1, and 32 for a full block of padding.
            EXPECT_TRUE(std::equal(out->begin(), out->end(), plain.begin())) << c.name;
        } else {
            EXPECT_FALSE(out.has_value()) << c.name;
            EXPECT_EQ(why, CbcFailure::BadPadding) << c.name;
        }
    }
}

}  // namespace
