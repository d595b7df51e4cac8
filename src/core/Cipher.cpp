/*
 * Turns text into a self-contained encrypted string and back. Encrypt draws a salt and an iv,
 * derives a key from the pass phrase and the salt, and puts both values in front of the cipher
 * text; Decrypt reads them from there to derive the same key again. The pass phrase is one value
 * for the whole process, resolved on first use unless it was set before. Failures leave through
 * Fail, which fills in the reason, logs it and returns an empty optional.
 */
#include "core/Cipher.h"

#include <span>

#include "engine/base/Utf8Codec.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Pbkdf2.h"
#include "engine/crypto/Random.h"
#include "engine/crypto/Rijndael256Cbc.h"
#include "engine/crypto/Wipe.h"
#include "core/CipherPassPhrase.h"
#include "services/TarvikDebug.h"

namespace {
using engine::Bytes;
using engine::ByteView;

// 256 bits make 32 bytes, and the header is 32 + 32 = 64. The assertion below ties these sizes to
// the fixed-size spans that the block cipher takes.
constexpr std::size_t KeyBytes = Cipher::Keysize / 8;
constexpr std::size_t HeaderSize = Cipher::SaltSize + Cipher::IvSize;
static_assert(KeyBytes == engine::Rijndael256::KeySize && Cipher::IvSize == engine::Rijndael256::BlockSize);

struct PassPhrase {
    std::string value;
    bool set = false;
};

PassPhrase& StoredPass() {
    static PassPhrase pass;
    return pass;
}

// The flag, not the text, tells whether a phrase was chosen. Resolving with an empty path leaves
// out the data folder's file. The returned reference shows the new text after SetPassPhrase.
const std::string& CurrentPass() {
    auto& pass = StoredPass();
    if (!pass.set) {
        pass.value = CipherPassPhrase::Resolve({}).pass;
        pass.set = true;
    }
    return pass.value;
}

// The derived key, wiped when it goes out of scope.
struct Key {
    // Declaring the destructor suppresses the implicit move, so a Key is copied on its way into
    // the optional, and each copy wipes its own bytes.
    Bytes bytes;
    ~Key() {
        if (!bytes.empty()) engine::SecureWipe(bytes.data(), bytes.size());
    }
    // The fixed-size span requires exactly KeyBytes bytes, which is the length DeriveKey asks for.
    std::span<const std::uint8_t, KeyBytes> View() const { return std::span<const std::uint8_t, KeyBytes>(bytes); }
};

std::optional<Key> DeriveKey(ByteView salt) {
    auto bytes = engine::Pbkdf2HmacSha1(engine::AsBytes(CurrentPass()), salt, Cipher::DerivationIterations,
                                        KeyBytes);
    if (!bytes) return std::nullopt;
    return Key{std::move(*bytes)};
}

bool IsUtf8(ByteView s) { return engine::IsValidUtf8({reinterpret_cast<const char*>(s.data()), s.size()}); }

// Returns a view into the caller's text. For " ab\n" first is 1 and the last match 2, giving "ab";
// once first is found, the second search cannot fail.
std::string_view TrimAsciiSpace(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A failure of the random generator or key derivation is logged as an error, one caused by the
// given text as a warning. T is named by the caller, since nothing in the arguments reveals it.
template <class T>
std::optional<T> Fail(const char* operation, CipherFailure failure, CipherFailure* why) {
    if (why) *why = failure;
    const bool ours = failure == CipherFailure::NoRandom || failure == CipherFailure::KeyDerivation;
    std::string line = std::string("Cipher.") + operation + " failed: " + Cipher::Describe(failure);
    if (ours) {
        TarvikDebug::LogError(line);
    } else {
        TarvikDebug::LogWarning(line);
    }
    return std::nullopt;
}
}  // namespace

const char* Cipher::Describe(CipherFailure failure) {
    switch (failure) {
        case CipherFailure::None: return "no failure";
        case CipherFailure::NotBase64: return "the text is not Base64";
        case CipherFailure::TooShort: return "the text is shorter than salt, iv and one block";
        case CipherFailure::NotWholeBlocks: return "the cipher text is not a whole number of blocks";
        case CipherFailure::BadPadding: return "bad padding (wrong pass phrase or damaged text)";
        case CipherFailure::NotUtf8: return "the plain text is not UTF-8";
        case CipherFailure::NoRandom: return "the random generator failed";
        case CipherFailure::KeyDerivation: return "the key derivation failed";
    }
    return "unknown failure";
}

void Cipher::SetPassPhrase(std::string passPhrase) {
    auto& pass = StoredPass();
    // Wiped before the assignment, which may release or reuse the old buffer.
    engine::SecureWipe(pass.value.data(), pass.value.size());
    pass.value = std::move(passPhrase);
    pass.set = true;
}

void Cipher::UsePassPhraseFrom(const std::filesystem::path& dataDir) {
    SetPassPhrase(CipherPassPhrase::Resolve(dataDir).pass);
}

// 32 bytes serve as salt and as iv alike, so SaltSize and IvSize must both stay 32.
std::optional<engine::Bytes> Cipher::Generate256BitsOfRandomEntropy() { return engine::RandomBytes(32); }

std::optional<std::string> Cipher::Encrypt(std::string_view plainText, CipherFailure* why) {
    const ByteView plain = engine::AsBytes(plainText);
    if (!IsUtf8(plain)) return Fail<std::string>("Encrypt", CipherFailure::NotUtf8, why);
    auto salt = Generate256BitsOfRandomEntropy();
    auto iv = Generate256BitsOfRandomEntropy();
    if (!salt || !iv) return Fail<std::string>("Encrypt", CipherFailure::NoRandom, why);
    auto key = DeriveKey(*salt);
    if (!key) return Fail<std::string>("Encrypt", CipherFailure::KeyDerivation, why);
    const Bytes body =
        engine::Rijndael256CbcEncrypt(key->View(), std::span<const std::uint8_t, IvSize>(*iv), plain);
    // Five bytes of text pad to one block: 64 + 32 = 96 bytes, or 128 Base64 characters. A text of
    // exactly 32 bytes gains a whole block of padding.
    Bytes all;
    all.reserve(HeaderSize + body.size());
    all.insert(all.end(), salt->begin(), salt->end());
    all.insert(all.end(), iv->begin(), iv->end());
    all.insert(all.end(), body.begin(), body.end());
    if (why) *why = CipherFailure::None;
    return engine::Base64Encode(all);
}

std::optional<std::string> Cipher::Decrypt(std::string_view cipherText, CipherFailure* why) {
    const auto all = engine::Base64Decode(TrimAsciiSpace(cipherText));
    if (!all) return Fail<std::string>("Decrypt", CipherFailure::NotBase64, why);
    // The minimum is 64 + 32 = 96 bytes, as even an empty text is padded to one block. This and
    // the block check run before the costly key derivation.
    if (all->size() < HeaderSize + engine::Rijndael256::BlockSize) {
        return Fail<std::string>("Decrypt", CipherFailure::TooShort, why);
    }
    const ByteView bytes(*all);
    const auto body = bytes.subspan(HeaderSize);
    if (body.size() % engine::Rijndael256::BlockSize != 0) {
        return Fail<std::string>("Decrypt", CipherFailure::NotWholeBlocks, why);
    }
    auto key = DeriveKey(bytes.first(SaltSize));
    if (!key) return Fail<std::string>("Decrypt", CipherFailure::KeyDerivation, why);
    auto plain = engine::Rijndael256CbcDecrypt(key->View(), bytes.subspan(SaltSize).first<IvSize>(), body);
    if (!plain) {
        // Lengths were checked above, so only the padding can be wrong here.
        return Fail<std::string>("Decrypt", CipherFailure::BadPadding, why);
    }
    // A wrong key can by chance leave a final byte of 1, which passes as padding; most such
    // results stop here.
    if (!IsUtf8(*plain)) return Fail<std::string>("Decrypt", CipherFailure::NotUtf8, why);
    if (why) *why = CipherFailure::None;
    return std::string(plain->begin(), plain->end());
}
