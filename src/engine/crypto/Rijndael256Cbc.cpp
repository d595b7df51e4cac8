/*
 * Encrypts and decrypts byte strings by chaining 32-byte blocks through Rijndael256. Encryption
 * pads a copy of the plain text and works in place on it, each block being mixed with the cipher
 * block before it, or with the iv for the first. Decryption undoes this into a separate buffer,
 * then checks the padding and cuts it off.
 */
#include "engine/crypto/Rijndael256Cbc.h"

namespace engine {
namespace {
constexpr std::size_t N = Rijndael256::BlockSize;

void XorBlock(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b) {
    for (std::size_t i = 0; i < N; ++i) dst[i] = a[i] ^ b[i];
}

// Whether the last block ends in a valid PKCS #7 pad; looks at every byte of the
// block whatever the pad length, so the time taken does not depend on it.
bool ValidPadding(const std::uint8_t* last, std::size_t& pad) {
    pad = last[N - 1];
    // The bitwise operators evaluate both sides, so neither test is skipped.
    unsigned bad = (pad == 0) | (pad > N);
    for (std::size_t i = 0; i < N; ++i) {
        // With pad = 3 this is 1 for i = 29, 30 and 31, the bytes that must all equal 3.
        unsigned inPad = (N - 1 - i) < pad;
        bad |= inPad & (last[i] != pad);
    }
    return bad == 0;
}
}  // namespace

const char* Describe(CbcFailure failure) {
    switch (failure) {
        case CbcFailure::None: return "no failure";
        case CbcFailure::EmptyInput: return "empty cipher text";
        case CbcFailure::NotWholeBlocks: return "cipher text is not a whole number of blocks";
        case CbcFailure::BadPadding: return "bad padding";
    }
    return "unknown failure";
}

Bytes Rijndael256CbcEncrypt(std::span<const std::uint8_t, Rijndael256::KeySize> key,
                            std::span<const std::uint8_t, Rijndael256::BlockSize> iv, ByteView plain) {
    const Rijndael256 cipher(key);
    // There is always a pad, so decryption can rely on one: 33 plain bytes get 31, while 32 get a
    // whole extra block of 32.
    const std::size_t pad = N - plain.size() % N;
    Bytes out(plain.size() + pad);
    std::copy(plain.begin(), plain.end(), out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(plain.size()), out.end(), static_cast<std::uint8_t>(pad));
    const std::uint8_t* prev = iv.data();
    for (std::size_t at = 0; at < out.size(); at += N) {
        std::uint8_t* block = out.data() + at;
        XorBlock(block, block, prev);
        cipher.EncryptBlock(block, block);
        // The block has been encrypted in place by now, so prev points at cipher text, as CBC
        // needs for the next block.
        prev = block;
    }
    return out;
}

std::optional<Bytes> Rijndael256CbcDecrypt(std::span<const std::uint8_t, Rijndael256::KeySize> key,
                                           std::span<const std::uint8_t, Rijndael256::BlockSize> iv,
                                           ByteView cipherText, CbcFailure* why) {
    auto fail = [why](CbcFailure f) -> std::optional<Bytes> {
        if (why) *why = f;
        return std::nullopt;
    };
    if (cipherText.empty()) return fail(CbcFailure::EmptyInput);
    if (cipherText.size() % N != 0) return fail(CbcFailure::NotWholeBlocks);
    const Rijndael256 cipher(key);
    Bytes out(cipherText.size());
    const std::uint8_t* prev = iv.data();
    for (std::size_t at = 0; at < cipherText.size(); at += N) {
        cipher.DecryptBlock(cipherText.data() + at, out.data() + at);
        XorBlock(out.data() + at, out.data() + at, prev);
        // Chaining uses the cipher text, which stays intact because the plain text goes to its own
        // buffer.
        prev = cipherText.data() + at;
    }
    std::size_t pad = 0;
    // The empty-input check above guarantees that a last block exists here.
    if (!ValidPadding(out.data() + out.size() - N, pad)) return fail(CbcFailure::BadPadding);
    out.resize(out.size() - pad);
    if (why) *why = CbcFailure::None;
    return out;
}

}  // namespace engine
