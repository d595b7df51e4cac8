#pragma once
// The game's one string cipher, for the profile, the local copies of the
// database, dictionaries and career script, and the analytics store.
//
// Format of an encrypted text: standard Base64 (with "=" padding) of
//   salt (32 bytes) | iv (32 bytes) | cipher text (whole 32-byte blocks),
// where salt and iv are fresh random bytes for every encryption, the key is
// PBKDF2-HMAC-SHA1(pass phrase as UTF-8, salt, 1000 iterations, 32 bytes), and
// the cipher text is Rijndael with a 256-bit block and key in CBC mode with
// PKCS #7 padding of the plain text's UTF-8 bytes.
//
// This hides the data; it does not protect its integrity. CBC has no MAC: a
// changed byte may decrypt to a different but valid text, so readers must still
// validate what they get back.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

enum class CipherFailure {
    None,
    NotBase64,       // not strict standard Base64 (after trimming outer whitespace)
    TooShort,        // fewer bytes than salt, iv and one block
    NotWholeBlocks,  // the cipher text is not a whole number of 32-byte blocks
    BadPadding,      // usually a wrong pass phrase or a damaged text
    NotUtf8,         // the plain text is not UTF-8 (also a wrong pass phrase, rarely)
    NoRandom,        // the random generator failed; nothing was encrypted
    KeyDerivation,   // the key derivation failed in the crypto library
};

class Cipher {
public:
    static constexpr int DerivationIterations = 1000;
    static constexpr int Keysize = 256;  // bits
    static constexpr std::size_t SaltSize = 32;
    static constexpr std::size_t IvSize = 32;

    // Fails only for a plain text that is not UTF-8 or when the crypto library
    // fails; every failure is logged, without the text or the pass phrase.
    static std::optional<std::string> Encrypt(std::string_view plainText, CipherFailure* why = nullptr);
    static std::optional<std::string> Decrypt(std::string_view cipherText, CipherFailure* why = nullptr);
    static std::optional<engine::Bytes> Generate256BitsOfRandomEntropy();

    // The pass phrase setting (see CipherPassPhrase.h). Until one of these is
    // called the environment variable or the build's default is used.
    static void UsePassPhraseFrom(const std::filesystem::path& dataDir);
    static void SetPassPhrase(std::string passPhrase);

    static const char* Describe(CipherFailure failure);
};
