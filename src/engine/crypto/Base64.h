#pragma once
// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /", "=" padding).
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine {

std::string Base64Encode(ByteView bytes);

// Strict: the length is a multiple of 4, only alphabet characters, at most two
// "=" and only at the end, and the unused bits of the last symbol are zero, so
// that every accepted text is exactly what Base64Encode gives for its bytes.
// Whitespace is not accepted; trim it before when a source may add it.
std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace engine
