#pragma once
// PBKDF2 (RFC 2898) with HMAC-SHA1.
#include <cstddef>
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

// `length` bytes derived from the pass phrase and salt; fails only when the
// crypto library does (or on a zero iteration count).
std::optional<Bytes> Pbkdf2HmacSha1(ByteView pass, ByteView salt, int iterations, std::size_t length);

}  // namespace engine
