/*
 * Checks Cipher against a second implementation of its format, built here from OpenSSL and a
 * reference Rijndael, in both directions: each side must read what the other writes. The remaining
 * tests cut, alter or re-key texts and check the reported CipherFailure. The pass phrase is state
 * shared by all Cipher calls, so the fixture sets it again before each test.
 */
#include "core/Cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/crypto/Base64.h"
#include "support/MCryptRijndael.h"

// Cipher is not integrity protection: CBC has no MAC, so a changed character can
// decrypt to another valid text. No test here claims otherwise; the
// IvChangeAltersTheFirstBlockOnly test below shows the property instead.
namespace {
using mcrypt_ref::Bytes;

constexpr const char* kPass = "test pass phrase";

// The format built from independent parts: OpenSSL's PBKDF2 and Base64 and
// libmcrypt's Rijndael-256, as another implementation of the format would.
namespace reference {
// The salt is part of the derivation, so two texts under one pass phrase get different keys. The
// 1000 rounds and 32 key bytes belong to the format: another value on either side would make the
// texts unreadable to the other.
Bytes DeriveKey(const std::string& pass, const Bytes& salt) {
    Bytes key(32);
    PKCS5_PBKDF2_HMAC_SHA1(pass.data(), int(pass.size()), salt.data(), int(salt.size()), 1000, 32, key.data());
    return key;
}

// Builds salt (32 bytes), iv (32 bytes) and padded body in that order, then encodes the whole as
// Base64. The caller's generator supplies salt and iv, so a fixed seed gives the same texts every
// run.
std::string Encrypt(const std::string& pass, const std::string& plain, std::mt19937& rng) {
    const Bytes salt = mcrypt_ref::Random(rng, 32), iv = mcrypt_ref::Random(rng, 32);
    Bytes all = salt;
    all.insert(all.end(), iv.begin(), iv.end());
    const Bytes body = mcrypt_ref::Cbc(true, DeriveKey(pass, salt), iv, mcrypt_ref::Pkcs7Pad(Bytes(plain.begin(), plain.end())));
    all.insert(all.end(), body.begin(), body.end());
    // EVP_EncodeBlock writes four characters per started group of three bytes and then a NUL,
    // hence the extra one. For 96 bytes that is 128 characters plus the NUL, which the resize to
    // the returned length drops.
    std::string text(4 * ((all.size() + 2) / 3) + 1, '\0');
    text.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), all.data(), int(all.size())));
    return text;
}

std::string Decrypt(const std::string& pass, const std::string& text) {
    Bytes all(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(all.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    EXPECT_GE(n, 96);
    // 128 bytes, for example, encode to 172 characters with one '='; the call returns 129, and
    // taking off the one gives 128 again.
    n -= int(std::count(text.end() - 2, text.end(), '='));  // EVP_DecodeBlock counts the padding as bytes
    all.resize(n);
    const Bytes salt(all.begin(), all.begin() + 32), iv(all.begin() + 32, all.begin() + 64);
    Bytes plain = mcrypt_ref::Cbc(false, DeriveKey(pass, salt), iv, Bytes(all.begin() + 64, all.end()));
    EXPECT_FALSE(plain.empty());
    // The last byte holds the pad length. A plain text of whole blocks gets a full block of
    // padding, so 32 is valid and 0 is not.
    const std::size_t pad = plain.back();
    EXPECT_TRUE(pad >= 1 && pad <= 32);
    return std::string(plain.begin(), plain.end() - static_cast<std::ptrdiff_t>(pad));
}
}  // namespace reference

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        Cipher::SetPassPhrase(kPass);
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }

    static std::string Encrypted(const std::string& plain) {
        auto text = Cipher::Encrypt(plain);
        // An ASSERT would not compile in a function that returns a value, so a failure is recorded
        // and the test goes on with an empty text.
        EXPECT_TRUE(text.has_value());
        return text.value_or("");
    }
    static Bytes Decoded(const std::string& text) { return engine::Base64Decode(text).value(); }
    static std::string Encoded(const Bytes& bytes) { return engine::Base64Encode(bytes); }
};

// The lengths 0, 1, 31, 32 and 33 lie around the 32-byte block, where padding errors show; 4096 is
// a whole number of blocks over many of them.
const std::vector<std::string>& SampleTexts() {
    static const std::vector<std::string> texts = {
        "",
        "a",
        std::string(31, 'x'),
        std::string(32, 'y'),
        std::string(33, 'z'),
        "{\"gold\":1500,\"name\":\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\",\"inv_redeem\":false}",
        std::string(4096, 'p'),
    };
    return texts;
}

TEST_F(CipherTest, ReadsTextsMadeByAnIndependentImplementation) {
    std::mt19937 rng(11);
    for (const auto& plain : SampleTexts()) {
        CipherFailure why = CipherFailure::NotBase64;
        const auto back = Cipher::Decrypt(reference::Encrypt(kPass, plain, rng), &why);
        ASSERT_TRUE(back.has_value()) << Cipher::Describe(why);
        EXPECT_EQ(*back, plain);
    }
}

TEST_F(CipherTest, WritesTextsAnIndependentImplementationReads) {
    for (const auto& plain : SampleTexts()) {
        const std::string text = Encrypted(plain);
        // Salt and iv take 64 bytes, and the padding always adds at least one: 31 bytes of text
        // give 96 in all, 32 give 128.
        EXPECT_EQ(Decoded(text).size(), 64 + (plain.size() / 32 + 1) * 32);
        EXPECT_EQ(reference::Decrypt(kPass, text), plain);
    }
}

TEST_F(CipherTest, TwoEncryptionsDifferInSaltIvAndBodyAndBothDecrypt) {
    const std::string plain = "{\"gold\":10}";
    const std::string a = Encrypted(plain), b = Encrypted(plain);
    EXPECT_NE(a, b);
    const Bytes da = Decoded(a), db = Decoded(b);
    EXPECT_FALSE(std::equal(da.begin(), da.begin() + 32, db.begin()));       // salt
    EXPECT_FALSE(std::equal(da.begin() + 32, da.begin() + 64, db.begin() + 32));  // iv
    EXPECT_EQ(Cipher::Decrypt(a), plain);
    EXPECT_EQ(Cipher::Decrypt(b), plain);
}

TEST_F(CipherTest, RejectsTextsOfTheWrongShape) {
    // The 192 bytes encode to 256 characters without '='. Dropping four characters leaves valid
    // Base64 of 189 bytes, so the block check fails; dropping three breaks a group of four, so the
    // Base64 check fails first.
    const std::string good = Encrypted(std::string(100, 'q'));  // 64 + 128 bytes
    const Bytes bytes = Decoded(good);
    // Cuts the bytes and encodes them again, so the text stays valid Base64 and the length and
    // padding checks are reached.
    auto firstBytes = [&](std::size_t n) { return Encoded(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))); };
    struct Case {
        const char* name;
        std::string text;
        CipherFailure expected;
    } cases[] = {
        {"empty text", "", CipherFailure::TooShort},
        {"only spaces", "  \n", CipherFailure::TooShort},
        {"63 bytes", firstBytes(63), CipherFailure::TooShort},
        {"salt and iv, no cipher text", firstBytes(64), CipherFailure::TooShort},
        {"one block less one byte", firstBytes(95), CipherFailure::TooShort},
        {"one block and one byte", firstBytes(97), CipherFailure::NotWholeBlocks},
        {"last block less one byte", firstBytes(bytes.size() - 1), CipherFailure::NotWholeBlocks},
        {"truncated text", good.substr(0, good.size() - 4), CipherFailure::NotWholeBlocks},
        {"truncated mid-group", good.substr(0, good.size() - 3), CipherFailure::NotBase64},
        // The block before the last ends in 'q', which is no pad byte.
        {"last block cut off", firstBytes(bytes.size() - 32), CipherFailure::BadPadding},
        {"not Base64", "this is no cipher text!!", CipherFailure::NotBase64},
        {"foreign character inside", good.substr(0, 40) + "*" + good.substr(41), CipherFailure::NotBase64},
        {"URL-safe alphabet", std::string(128, '-'), CipherFailure::NotBase64},
    };
    for (const auto& c : cases) {
        CipherFailure why = CipherFailure::None;
        EXPECT_FALSE(Cipher::Decrypt(c.text, &why).has_value()) << c.name;
        EXPECT_EQ(why, c.expected) << c.name << ": " << Cipher::Describe(why);
    }
}

TEST_F(CipherTest, AcceptsOuterWhitespaceOfAFileOrPipe) {
    const std::string text = Encrypted("line");
    EXPECT_EQ(Cipher::Decrypt(text + "\n"), "line");
    EXPECT_EQ(Cipher::Decrypt("\r\n " + text + "\r\n"), "line");
}

TEST_F(CipherTest, WrongPassPhraseFailsAndTheLogHoldsNoSecret) {
    std::vector<std::string> lines;
    // The listener is added before any encryption, so a line logged by Encrypt would be collected
    // too and fail the check on the message below.
    const int listener = engine::Log::AddListener([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    std::vector<std::string> texts;
    // Each text has its own salt, so the wrong phrase yields 40 different wrong keys instead of
    // one repeated case.
    for (int i = 0; i < 40; ++i) texts.push_back(Encrypted("{\"secret_gold\":" + std::to_string(i * 977) + "}"));
    Cipher::SetPassPhrase("another pass phrase");
    for (const auto& text : texts) {
        CipherFailure why = CipherFailure::None;
        EXPECT_FALSE(Cipher::Decrypt(text, &why).has_value());
        // A wrong key leaves a valid pad about once in 256; the UTF-8 check catches those.
        EXPECT_TRUE(why == CipherFailure::BadPadding || why == CipherFailure::NotUtf8) << Cipher::Describe(why);
    }
    engine::Log::RemoveListener(listener);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_NE(line.find("Cipher.Decrypt failed"), std::string::npos) << line;
        EXPECT_EQ(line.find(kPass), std::string::npos) << line;
        EXPECT_EQ(line.find("another pass phrase"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret_gold"), std::string::npos) << line;
    }
}

// CBC without a MAC: flipping a bit of the iv flips the same bit of the first
// plain block and nothing else. The text still decrypts, so callers must
// validate what they read; only a change that breaks UTF-8 is caught.
TEST_F(CipherTest, IvChangeAltersTheFirstBlockOnly) {
    const std::string plain = "hello, pilot";
    Bytes bytes = Decoded(Encrypted(plain));
    // Byte 32 is the first of the iv, after the salt. 'h' ^ 'j' is 0x02, and the same bit flips in
    // the first plain byte. The padding stays whole, so decryption succeeds.
    bytes[32] ^= 'h' ^ 'j';
    EXPECT_EQ(Cipher::Decrypt(Encoded(bytes)), "jello, pilot");
    // The plain byte is now 'j', so this turns it into 0xff, which no UTF-8 text contains.
    bytes[32] ^= 'j' ^ 0xff;
    CipherFailure why = CipherFailure::None;
    EXPECT_FALSE(Cipher::Decrypt(Encoded(bytes), &why).has_value());
    EXPECT_EQ(why, CipherFailure::NotUtf8);
}

// The cases sit on the edges of UTF-8: f4 8f bf bf is U+10FFFF, the last code point, and f4 90 80
// 80 is one past it. The overlong c0 af would spell '/', which has a one-byte form. Refusing such
// text here matters because Decrypt would report it as NotUtf8 later.
TEST_F(CipherTest, EncryptTakesOnlyUtf8Text) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "plain", true},
        {"two-byte", "caf\xc3\xa9", true},
        {"three-byte", "\xe2\x82\xac 5", true},
        {"four-byte", "\xf0\x9f\x98\x80", true},
        {"largest code point", "\xf4\x8f\xbf\xbf", true},
        {"NUL inside", std::string("a\0b", 3), true},
        {"lone continuation byte", "\x80", false},
        {"truncated sequence", "caf\xc3", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"byte 0xff", "\xff", false},
    };
    for (const auto& c : cases) {
        CipherFailure why = CipherFailure::None;
        const auto text = Cipher::Encrypt(c.text, &why);
        EXPECT_EQ(text.has_value(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(Cipher::Decrypt(text.value_or("")), c.text) << c.name;
        } else {
            EXPECT_EQ(why, CipherFailure::NotUtf8) << c.name;
        }
    }
}

}  // namespace
