#pragma once
// Rijndael-256 in CBC mode with PKCS #7 padding to whole 32-byte blocks.
// CBC without a MAC is malleable (a changed iv byte changes the same byte of the
// first plain block, nothing else): it gives confidentiality, not integrity.
#include <optional>

#include "engine/crypto/Bytes.h"
#include "engine/crypto/Rijndael256.h"

namespace engine {

enum class CbcFailure { None, EmptyInput, NotWholeBlocks, BadPadding };
const char* Describe(CbcFailure failure);

// CBC mode with PKCS #7 padding to whole 32-byte blocks (1 to 32 pad bytes).
Bytes Rijndael256CbcEncrypt(std::span<const std::uint8_t, Rijndael256::KeySize> key,
                            std::span<const std::uint8_t, Rijndael256::BlockSize> iv, ByteView plain);
// Fails on an empty input, a length that is not a whole number of blocks, or a
// padding that is not valid PKCS #7; `why` (optional) says which.
std::optional<Bytes> Rijndael256CbcDecrypt(std::span<const std::uint8_t, Rijndael256::KeySize> key,
                                           std::span<const std::uint8_t, Rijndael256::BlockSize> iv,
                                           ByteView cipher, CbcFailure* why = nullptr);

}  // namespace engine
